// The fixture of the clipboard utility's program tests: WinMain runs for
// real under the offscreen platform, with the command-line arguments a test
// gives, and each test's steps run from inside its message loop. Message
// boxes and dialogs are answered from queues; the window's paint, menus and
// picture buffer are read back.
#ifndef ZENDRY_TESTS_CUT_CUTTEST_H
#define ZENDRY_TESTS_CUT_CUTTEST_H

#include <gtest/gtest.h>

#include <QImage>
#include <string>
#include <vector>

#include "cut.h"
#include "cutfiles.h"
#include "dialoganswers.h"
#include "messages.h"
#include "platform.h"
#include "programrun.h"
#include "testing.h"
#include "ztest.h"

namespace cuttest {

namespace zt = zplatform::testing;

// The emulated display ZENDRY_DISPLAY names, as its table gives it.
struct DisplayInfo {
    std::string name;
    int planes, bitsPixel, colors;
};
DisplayInfo CurrentDisplay();

using ztest::DialogAction;
using ztest::DialogSeen;
inline DialogAction Type(const char* text) {
    return ztest::DialogAnswers::Type(text);
}
inline DialogAction Accept() {
    return ztest::DialogAnswers::Accept();
}
inline DialogAction Cancel() {
    return ztest::DialogAnswers::Cancel();
}

// A CUT file of the given rows (each row as long as the picture's width).
void WriteCut(const std::string& name, const std::vector<std::vector<uint8_t>>& rows);

class CutTest : public ztest::PlatformTest,
                protected ztest::BoxAnswers,
                protected ztest::DialogAnswers {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Runs WinMain (a first instance unless hPrev is given) with `args` as
    // the arguments after the program's name; the steps run from inside its
    // loop once the window is up, then the window is destroyed.
    int16_t Run(std::vector<ztest::ProgramStep> steps, std::vector<std::string> args = {},
                HANDLE hPrev = 0);

    std::string Title();
    // Repaints the whole window and returns what this paint drew.
    std::vector<zt::TextDrawn> Repaint();
    std::vector<std::string> RepaintTexts();
    // The checked items of the Mode popup, in menu order.
    std::vector<WORD> CheckedModes();
    // The state of the item with a command id, anywhere in the main menu.
    zt::MenuItemState Item(WORD id);
    // The texts of the boxes shown so far.
    std::vector<std::string> BoxTexts();
    // The picture buffer's bytes (empty without a picture).
    std::vector<uint8_t> PictureBytes();

    ztest::ScratchDir dir{"cuttest"};
    DisplayInfo display;
    HANDLE instance = 0;
};

// The pixel values that a row of CUT pixels packs to under a mode at a
// number of bits per pixel (Mode B divides by `colors`), before packing.
uint8_t Mapped(uint8_t v, WORD mode, int colors);

// The picture buffer of `size` bytes that rows of pixel values (already
// mapped) fill when each is packed at bitsPixel bits per pixel from the top
// bits of its first byte, every row starting at an even offset.
std::vector<uint8_t> PackedRows(const std::vector<std::vector<uint8_t>>& rows, int bitsPixel,
                                size_t size);

// The rows of a CUT file as the line codec expands them; `width` and
// `height` from its header, `reserved` its third word. ok is false when the
// file is cut short.
struct CutContent {
    bool ok = false;
    int width = 0, height = 0, reserved = -1;
    std::vector<std::vector<uint8_t>> rows;
};
CutContent ReadCut(const std::string& name);

// The pixel at (x, y) of a bitmap of `planes` planes at `bitsPixel` bits
// per pixel whose bits are `bits` (word-aligned rows, planes one after
// another, plane 0 the lowest bit): the colour index it shows.
int IndexAt(const std::vector<uint8_t>& bits, int width, int height, int planes, int bitsPixel,
            int x, int y);

// Whether the w x h area of `image` at (x, y) shows the indices `want`:
// equal indices in the same colour, different ones in different colours.
::testing::AssertionResult ShowsIndices(const QImage& image, int x, int y,
                                        const std::vector<std::vector<int>>& want);

}  // namespace cuttest

#endif  // ZENDRY_TESTS_CUT_CUTTEST_H
