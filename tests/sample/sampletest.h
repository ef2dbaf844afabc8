// Shared by the sample's program tests: a fixture that runs the sample's
// WinMain under the offscreen platform and drives it, step by step, from
// inside its own message loop; the emulated display's expected palette; and
// the packing of colour indices into device-dependent bits.
#ifndef ZENDRY_SAMPLE_SAMPLETEST_H
#define ZENDRY_SAMPLE_SAMPLETEST_H

#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <string>
#include <vector>

#include "expected.h"
#include "platform.h"
#include "resources.h"
#include "sample.h"
#include "testing.h"
#include "windows.h"
#include "ztest.h"

namespace sampletest {

// One step of a script: called from inside the sample's message loop until
// it returns true (at most a bounded number of times; then the test fails).
using Step = std::function<bool()>;

class SampleTest : public ztest::PlatformTest, protected ztest::BoxAnswers {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Runs WinMain; the steps run one after another from within its message
    // loop once the main window has painted, then the window is closed.
    // Returns WinMain's result.
    int16_t RunSample(std::vector<Step> steps);

    // The boxes the sample shows are kept in `boxes` and answered from
    // `answers` (IDOK when it runs out): see ztest::BoxAnswers.

    HANDLE instance = 0;
    DisplayInfo display;
    std::string tempDir;
    std::string logPath;
};

// The sample's event log as lines.
std::vector<std::string> LogLines(const std::string& path);
bool HasLine(const std::vector<std::string>& lines, const std::string& line);

// The clipboard's image (through Qt) as RGB32; a null image when none.
QImage ClipboardImage();
void SetClipboardImage(const QImage& image);
void SetClipboardBytes(const char* mimeType, const QByteArray& bytes);
void ClearClipboard();

}  // namespace sampletest

#endif  // ZENDRY_SAMPLE_SAMPLETEST_H
