// The fixture shared by the program tests.
#include <stdlib.h>
#include <unistd.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "sampletest.h"

namespace sampletest {

namespace {

// How often a step may say "not yet" (one try per millisecond or so).
constexpr int kMaxTries = 3000;

}  // namespace

void SampleTest::SetUp() {
    ztest::PlatformTest::SetUp();
    display = CurrentDisplay();
    char tmpl[] = "/tmp/zsampleXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    tempDir = tmpl;
    logPath = tempDir + "/events.log";
    setenv(SAMPLE_LOG_VARIABLE, logPath.c_str(), 1);
    instance = zplatform::RegisterModule(&programResources);
    ASSERT_NE(instance, 0);
    Install();
    ClearClipboard();
}

void SampleTest::TearDown() {
    ztest::PlatformTest::TearDown();
    unsetenv(SAMPLE_LOG_VARIABLE);
    std::error_code ec;
    std::filesystem::remove_all(tempDir, ec);
}

int16_t SampleTest::RunSample(std::vector<Step> steps) {
    // The first step waits for the main window to have painted once.
    steps.insert(steps.begin(), [] {
        if (hwndMain == 0 || !IsWindow(hwndMain))
            return false;
        const QImage* img = zplatform::testing::WindowImage(hwndMain);
        return img != nullptr && !img->isNull() &&
               !zplatform::testing::TextsDrawn(hwndMain).empty();
    });
    auto shared = std::make_shared<std::vector<Step>>(std::move(steps));
    auto next = std::make_shared<std::function<void(size_t, int)>>();
    *next = [shared, next](size_t index, int tries) {
        if (index >= shared->size()) {
            if (hwndMain != 0 && IsWindow(hwndMain))
                PostMessage(hwndMain, WM_CLOSE, 0, 0);
            return;
        }
        bool done = (*shared)[index]();
        // Once the program has quit (the quit message waits for its own
        // loop), no step is left to run.
        if (!zplatform::testing::PumpMessages())
            return;
        if (done) {
            QTimer::singleShot(0, [next, index] { (*next)(index + 1, 0); });
        } else if (tries >= kMaxTries) {
            ADD_FAILURE() << "step " << index << " of the script never became ready";
            if (hwndMain != 0 && IsWindow(hwndMain))
                PostMessage(hwndMain, WM_CLOSE, 0, 0);
        } else {
            QTimer::singleShot(1, [next, index, tries] { (*next)(index, tries + 1); });
        }
    };
    QTimer::singleShot(0, [next] { (*next)(0, 0); });
    int16_t result = WinMain(instance, 0, const_cast<LPSTR>(""), SW_SHOWNORMAL);
    // Let any step still queued see that the window is gone.
    *next = [](size_t, int) {};
    return result;
}

std::vector<std::string> LogLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& l : lines)
        if (l == line)
            return true;
    return false;
}

QImage ClipboardImage() {
    QImage image = QGuiApplication::clipboard()->image();
    if (image.isNull())
        return image;
    return image.convertToFormat(QImage::Format_RGB32);
}

void SetClipboardImage(const QImage& image) {
    QGuiApplication::clipboard()->setImage(image);
}

void SetClipboardBytes(const char* mimeType, const QByteArray& bytes) {
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(mimeType), bytes);
    QGuiApplication::clipboard()->setMimeData(data);
}

void ClearClipboard() {
    QGuiApplication::clipboard()->clear();
}

}  // namespace sampletest
