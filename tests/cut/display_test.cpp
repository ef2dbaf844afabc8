// The main window's content: the status lines, the warning block under
// Color, the double rule and the picture, each where the layout puts it,
// read back from the window's backing image.
#include <QImage>

#include "cuttest.h"

using namespace cuttest;

namespace {

class DisplayTest : public CutTest {
  protected:
    // What one paint left: the texts and a copy of the window's image.
    struct Paint {
        std::vector<zt::TextDrawn> texts;
        QImage image;
    };
    Paint PaintNow() {
        Paint p;
        p.texts = Repaint();
        p.image = zt::WindowImage(hwndMain)->copy();
        return p;
    }
    // The colour indices the picture's bitmap shows: `planes` planes of the
    // buffer at `bitsPixel` bits per pixel.
    std::vector<std::vector<int>> Indices(const std::vector<uint8_t>& bits, int planes,
                                          int bitsPixel) {
        std::vector<std::vector<int>> grid(picHeight, std::vector<int>(picWidth));
        for (int y = 0; y < picHeight; ++y)
            for (int x = 0; x < picWidth; ++x)
                grid[y][x] = IndexAt(bits, picWidth, picHeight, planes, bitsPixel, x, y);
        return grid;
    }
};

// The background: the window's lower right corner, where nothing is drawn.
QRgb Background(const QImage& image) {
    return image.pixel(image.width() - 2, image.height() - 2);
}

// A rule across the window at row y: every pixel but the last few differs
// from the background; the row just above it does not, right of the texts.
::testing::AssertionResult RuleAt(const QImage& image, int y) {
    QRgb background = Background(image);
    int inked = 0;
    for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) != background)
            ++inked;
    if (inked < image.width() - 2)
        return ::testing::AssertionFailure()
               << "row " << y << " has " << inked << " of " << image.width() << " pixels drawn";
    if (image.pixel(image.width() - 5, y - 1) != background)
        return ::testing::AssertionFailure() << "row " << y - 1 << " is drawn too";
    return ::testing::AssertionSuccess();
}

const char* const kWarning[] = {
    "WARNING:",
    "This program does not yet support color pictures in the Clipboard.",
    "Color pictures will be supported in a future release.",
    "Use it with monochrome pictures for the best results.",
};

void ExpectText(const std::vector<zt::TextDrawn>& texts, size_t i, int y, const std::string& text) {
    ASSERT_LT(i, texts.size());
    EXPECT_EQ(texts[i].x, 5) << text;
    EXPECT_EQ(texts[i].y, y) << text;
    EXPECT_EQ(texts[i].text, text);
}

TEST_F(DisplayTest, NoPictureUnderEitherSetting) {
    Paint mono, color;
    int h = 0;
    Run({[&] {
        h = textMetrics.tmHeight;
        mono = PaintNow();
        DoCommand(IDM_COLOR);
        color = PaintNow();
    }});
    ASSERT_GT(h, 0);
    int g = h / 2;
    ASSERT_EQ(mono.texts.size(), 1u);
    ExpectText(mono.texts, 0, 3, "There is no current file.");
    EXPECT_TRUE(RuleAt(mono.image, 3 + h + g - 2));
    EXPECT_TRUE(RuleAt(mono.image, 3 + h + g));

    ASSERT_EQ(color.texts.size(), 5u);
    ExpectText(color.texts, 0, 3, "There is no current file.");
    for (int i = 0; i < 4; ++i)
        ExpectText(color.texts, 1 + i, 3 + (2 + i) * h, kWarning[i]);
    EXPECT_TRUE(RuleAt(color.image, 3 + 6 * h + g - 2));
    EXPECT_TRUE(RuleAt(color.image, 3 + 6 * h + g));
}

// A picture under Monochrome: four status lines, the rule, and the picture
// at x = 5 below it, its bits shown black for 0 and white for 1.
TEST_F(DisplayTest, PictureUnderMonochrome) {
    std::vector<std::vector<uint8_t>> rows = ztest::MakePicture(45, 14, 12);
    WriteCut("pic.cut", rows);
    Paint paint;
    std::vector<uint8_t> bits;
    int h = 0;
    DWORD size = 0;
    std::vector<std::vector<int>> indices;
    Run({[&] {
             lstrcpy(currentFileName, "PIC.CUT");
             ReadCutFile(currentFileName);
         },
         [&] {
             h = textMetrics.tmHeight;
             size = GlobalSize(hPicture);
             paint = PaintNow();
             indices = Indices(PictureBytes(), 1, 1);
         }});
    int g = h / 2;
    ASSERT_EQ(paint.texts.size(), 4u);
    ExpectText(paint.texts, 0, 3, "Current file: PIC.CUT.");
    ExpectText(paint.texts, 1, 3 + h, "Current file has 45 X 14 pixels.");
    ExpectText(paint.texts, 2, 3 + 2 * h, "Current file is monochrome.");
    ExpectText(paint.texts, 3, 3 + 3 * h,
               "Current file uses " + std::to_string(size) + " bytes of memory.");
    EXPECT_TRUE(RuleAt(paint.image, 3 + 4 * h + g - 2));
    EXPECT_TRUE(RuleAt(paint.image, 3 + 4 * h + g));
    int top = 3 + 4 * h + 2 * g;
    EXPECT_TRUE(ShowsIndices(paint.image, 5, top, indices));
    QRgb background = Background(paint.image);
    for (int y = 0; y < 14; ++y) {
        for (int x = 0; x < 45; ++x) {
            QRgb want = indices[y][x] ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
            ASSERT_EQ(paint.image.pixel(5 + x, top + y), want) << x << ", " << y;
        }
        EXPECT_EQ(paint.image.pixel(4, top + y), background);
        EXPECT_EQ(paint.image.pixel(5 + 45, top + y), background);
    }
    EXPECT_EQ(paint.image.pixel(5, top + 14), background);
}

// Under Color the picture is a bitmap of its planes and bits per pixel;
// the status says color and the warning block stands between the lines and
// the rule. Monochrome again takes the block away.
TEST_F(DisplayTest, PictureUnderColorAndBackToMonochrome) {
    WriteCut("pic.cut", ztest::MakePicture(33, 9, 2));
    Paint color, mono;
    int h = 0;
    std::vector<std::vector<int>> indices;
    Run({[&] {
             DoCommand(IDM_COLOR);
             lstrcpy(currentFileName, "PIC.CUT");
             ReadCutFile(currentFileName);
         },
         [&] {
             h = textMetrics.tmHeight;
             color = PaintNow();
             indices = Indices(PictureBytes(), picPlanes, picBitsPerPixel);
             DoCommand(IDM_MONOCHROME);
             zt::ClearTextsDrawn(hwndMain);
             // The command repaints by itself.
             zt::PumpMessages();
             mono.texts = zt::TextsDrawn(hwndMain);
         }});
    int g = h / 2;
    ASSERT_EQ(color.texts.size(), 8u);
    ExpectText(color.texts, 2, 3 + 2 * h, "Current file is color.");
    for (int i = 0; i < 4; ++i)
        ExpectText(color.texts, 4 + i, 3 + (5 + i) * h, kWarning[i]);
    EXPECT_TRUE(RuleAt(color.image, 3 + 9 * h + g - 2));
    EXPECT_TRUE(RuleAt(color.image, 3 + 9 * h + g));
    EXPECT_TRUE(ShowsIndices(color.image, 5, 3 + 9 * h + 2 * g, indices));
    ASSERT_EQ(mono.texts.size(), 4u);
    EXPECT_EQ(mono.texts[2].text, "Current file is monochrome.");
}

// A pasted picture of the display's format under Color: every plane of the
// buffer, in the platform's layout, shows in its place.
TEST_F(DisplayTest, PastedPictureUnderColorShowsEveryPlane) {
    Paint color;
    int h = 0;
    std::vector<std::vector<int>> indices;
    Run({[&] {
             const int16_t width = 37, height = 11;
             size_t rowBytes = static_cast<size_t>((width * display.bitsPixel + 15) / 16 * 2);
             std::vector<uint8_t> bits(rowBytes * height * display.planes);
             for (size_t i = 0; i < bits.size(); ++i)
                 bits[i] = static_cast<uint8_t>((i * 73) ^ (i >> 3));
             HBITMAP hbm = CreateBitmap(width, height, static_cast<BYTE>(display.planes),
                                        static_cast<BYTE>(display.bitsPixel),
                                        reinterpret_cast<LPCSTR>(bits.data()));
             OpenClipboard(hwndMain);
             EmptyClipboard();
             SetClipboardData(CF_BITMAP, hbm);
             CloseClipboard();
             PasteFromClipboard();
             DoCommand(IDM_COLOR);
         },
         [&] {
             h = textMetrics.tmHeight;
             color = PaintNow();
             indices = Indices(PictureBytes(), picPlanes, picBitsPerPixel);
         }});
    ASSERT_EQ(color.texts.size(), 8u);
    EXPECT_TRUE(ShowsIndices(color.image, 5, 3 + 9 * h + 2 * (h / 2), indices));
}

// Color chosen after a load under Monochrome on a display with planes: the
// buffer holds one plane, and the picture is painted as a bitmap of that
// one plane, nothing read past the buffer.
TEST_F(DisplayTest, ColorOverAMonochromeBufferPaintsTheOnePlaneItHolds) {
    if (display.planes == 1)
        GTEST_SKIP() << "a display with planes only";
    WriteCut("pic.cut", ztest::MakePicture(40, 10, 4));
    Paint color;
    int h = 0;
    std::vector<std::vector<int>> indices;
    Run({[&] {
             lstrcpy(currentFileName, "PIC.CUT");
             ReadCutFile(currentFileName);
             DoCommand(IDM_COLOR);
         },
         [&] {
             h = textMetrics.tmHeight;
             color = PaintNow();
             indices = Indices(PictureBytes(), 1, picBitsPerPixel);
         }});
    int top = 3 + 9 * h + 2 * (h / 2);
    EXPECT_TRUE(ShowsIndices(color.image, 5, top, indices));
    EXPECT_EQ(color.image.pixel(5, top + 10), Background(color.image));
}

// The background is the window colour; the text is drawn in the window
// text colour.
TEST_F(DisplayTest, BackgroundAndTextInTheSystemColours) {
    Paint paint;
    int h = 0;
    Run({[&] {
        h = textMetrics.tmHeight;
        paint = PaintNow();
    }});
    auto rgb = [](DWORD c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); };
    EXPECT_EQ(Background(paint.image), rgb(GetSysColor(COLOR_WINDOW)));
    QRgb text = rgb(GetSysColor(COLOR_WINDOWTEXT));
    int inked = 0;
    for (int y = 3; y < 3 + h; ++y)
        for (int x = 5; x < 120; ++x)
            if (paint.image.pixel(x, y) == text)
                ++inked;
    EXPECT_GT(inked, 20);
}

// The rules run to the client width a WM_SIZE gave.
TEST_F(DisplayTest, RulesEndAtTheClientWidth) {
    Paint paint;
    int h = 0;
    Run({[&] {
        h = textMetrics.tmHeight;
        SendMessage(hwndMain, WM_SIZE, 0, MAKELONG(100, 50));
        paint = PaintNow();
    }});
    int y = 3 + h + h / 2;
    QRgb background = Background(paint.image);
    EXPECT_NE(paint.image.pixel(99, y), background);
    EXPECT_NE(paint.image.pixel(99, y - 2), background);
    EXPECT_EQ(paint.image.pixel(102, y), background);
    EXPECT_EQ(paint.image.pixel(102, y - 2), background);
}

// Without room in the local heap for the work buffer the paint draws
// nothing and says nothing; with room again it draws as before.
TEST_F(DisplayTest, NoWorkBufferNoPaint) {
    std::vector<zt::TextDrawn> starved, fed;
    Run({[&] {
        std::vector<HANDLE> taken;
        for (HANDLE h; (h = LocalAlloc(LMEM_FIXED, 64)) != 0;)
            taken.push_back(h);
        starved = Repaint();
        for (HANDLE h : taken)
            LocalFree(h);
        fed = Repaint();
    }});
    EXPECT_TRUE(starved.empty());
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(fed.size(), 1u);
    EXPECT_EQ(fed[0].text, "There is no current file.");
}

// A picture larger than the window is drawn at full size and clipped at
// the window's edges.
TEST_F(DisplayTest, LargePictureIsClippedNotScaled) {
    WriteCut("big.cut", ztest::MakePicture(2500, 1500, 5));
    Paint paint;
    int h = 0;
    std::vector<std::vector<int>> indices;
    Run({[&] {
             lstrcpy(currentFileName, "BIG.CUT");
             ReadCutFile(currentFileName);
         },
         [&] {
             h = textMetrics.tmHeight;
             paint = PaintNow();
             indices = Indices(PictureBytes(), 1, 1);
         }});
    int top = 3 + 4 * h + 2 * (h / 2);
    ASSERT_LT(paint.image.width(), 2505);
    ASSERT_LT(paint.image.height(), top + 1500);
    // What the window shows of it: the picture's top left part, pixel for pixel.
    std::vector<std::vector<int>> visible(paint.image.height() - top);
    for (size_t y = 0; y < visible.size(); ++y)
        visible[y].assign(indices[y].begin(), indices[y].begin() + (paint.image.width() - 5));
    EXPECT_TRUE(ShowsIndices(paint.image, 5, top, visible));
}

}  // namespace
