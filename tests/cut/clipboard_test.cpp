// The picture to and from the clipboard: Copy and Paste through the
// platform's clipboard, the format a paste adopts, and what each failure
// keeps or clears.
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include "cuttest.h"
#include "kernel/testing.h"

using namespace cuttest;

namespace {

QImage ClipboardImage() {
    return QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
}

// A picture another program offers: stripes of white and dark grey.
QImage Foreign(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, (x / 3 + y) % 2 ? qRgb(255, 255, 255) : qRgb(40, 40, 40));
    return image;
}

class ClipboardTest : public CutTest {
  protected:
    void LoadPicture(const char* name) {
        lstrcpy(currentFileName, name);
        SetTitle(currentFileName);
        ReadCutFile(currentFileName);
    }
};

// Copy under Monochrome puts the buffer's bits on the clipboard as a bitmap
// of one plane and one bit; Paste takes it back with that format, keeps the
// file name and the title, and Save writes the pasted picture to that name.
TEST_F(ClipboardTest, CopyThenPasteKeepsTheBitsAndTheName) {
    WriteCut("pic.cut", ztest::MakePicture(100, 50, 3));
    QImage copied;
    std::vector<uint8_t> before, after;
    int16_t copyResult = 0, pasteResult = 0;
    std::string title, name;
    LONG formula = 0;
    Run({[&] {
        LoadPicture("PIC.CUT");
        before = PictureBytes();
        copyResult = CopyToClipboard();
        copied = ClipboardImage();
        pasteResult = PasteFromClipboard();
        after = PictureBytes();
        formula = PictureBufferSize(picPlanes);
        title = Title();
        name = currentFileName;
        answers = {IDYES};
        DoCommand(IDM_SAVE);
    }});
    EXPECT_EQ(copyResult, 1);
    EXPECT_EQ(pasteResult, 1);
    EXPECT_TRUE(boxes.size() == 1 && boxes[0].text == "Replace Existing PIC.CUT ?");
    ASSERT_EQ(copied.width(), 100);
    ASSERT_EQ(copied.height(), 50);
    // The copied bitmap reads the buffer as one plane of one bit.
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(copied.pixel(x, y),
                      IndexAt(before, 100, 50, 1, 1, x, y) ? qRgb(255, 255, 255) : qRgb(0, 0, 0))
                << x << ", " << y;
    EXPECT_EQ(picWidth, 100);
    EXPECT_EQ(picHeight, 50);
    EXPECT_EQ(picPlanes, 1);
    EXPECT_EQ(picBitsPerPixel, 1);
    EXPECT_EQ(pixelsPerByte, 8);
    EXPECT_EQ(colorSetting, IDM_MONOCHROME);
    EXPECT_EQ(formula, 700);  // (100 + 15) / 8 = 14 bytes, 50 rows, 1 plane
    ASSERT_GE(after.size(), 700u);
    // Scan lines of 14 bytes: the bitmap's bits, the first 700 of the buffer.
    EXPECT_TRUE(std::equal(after.begin(), after.begin() + 700, before.begin()));
    EXPECT_EQ(title, "Zendry Cut File Utility - PIC.CUT");
    EXPECT_EQ(name, "PIC.CUT");
    CutContent saved = ReadCut("pic.cut");
    ASSERT_TRUE(saved.ok);
    EXPECT_EQ(saved.width, 100);
    ASSERT_EQ(saved.rows.size(), 50u);
    for (int x = 0; x < 100; ++x)
        EXPECT_EQ(saved.rows[7][x], IndexAt(before, 100, 50, 1, 1, x, 7));
}

// Another program's picture is pasted in the display's format; three planes
// or more select Color, fewer Monochrome, and the check mark follows.
TEST_F(ClipboardTest, ForeignPictureSetsTheColorSettingByItsPlanes) {
    QGuiApplication::clipboard()->setImage(Foreign(30, 7));
    std::vector<WORD> checked;
    int16_t result = 0;
    LONG formula = 0;
    DWORD size = 0;
    Run({[&] {
        // Start from the setting the paste should not keep.
        DoCommand(display.planes > 2 ? IDM_MONOCHROME : IDM_COLOR);
        result = PasteFromClipboard();
        checked = CheckedModes();
        formula = PictureBufferSize(picPlanes);
        size = GlobalSize(hPicture);
    }});
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(picWidth, 30);
    EXPECT_EQ(picHeight, 7);
    EXPECT_EQ(picPlanes, display.planes);
    EXPECT_EQ(picBitsPerPixel, display.bitsPixel);
    EXPECT_EQ(pixelsPerByte, 8 / display.bitsPixel);
    WORD want = display.planes > 2 ? IDM_COLOR : IDM_MONOCHROME;
    EXPECT_EQ(colorSetting, want);
    EXPECT_EQ(checked, (std::vector<WORD>{IDM_MODEA, want}));
    EXPECT_EQ(formula, (45 / (8 / display.bitsPixel)) * display.planes * 7);
    EXPECT_GE(static_cast<LONG>(size), formula);
}

// A paste that fails before it changed anything keeps the picture, its
// format, the colour setting and its check mark, the title and the name.
TEST_F(ClipboardTest, PasteThatFindsNoBitmapKeepsThePicture) {
    WriteCut("pic.cut", ztest::MakePicture(20, 6, 1));
    struct Seen {
        std::vector<std::string> boxes;
        bool samePicture;
        int16_t width, height, planes, bits, colorSetting;
        std::vector<WORD> checked;
        std::string title, name;
    };
    std::vector<Seen> seen;
    Run({[&] {
        LoadPicture("PIC.CUT");
        DoCommand(IDM_COLOR);
        HANDLE picture = hPicture;
        std::vector<uint8_t> bytes = PictureBytes();
        std::vector<std::function<void()>> failures = {
            [] { QGuiApplication::clipboard()->clear(); },
            [] { QGuiApplication::clipboard()->setText("no picture here"); },
        };
        for (int i = 0; i < 3; ++i) {
            boxes.clear();
            if (i < 2) {
                failures[i]();
                PasteFromClipboard();
            } else {
                // The clipboard is held open: the paste cannot open it.
                QGuiApplication::clipboard()->setImage(Foreign(8, 8));
                OpenClipboard(hwndMain);
                PasteFromClipboard();
                CloseClipboard();
            }
            Seen s;
            s.boxes = BoxTexts();
            s.samePicture = hPicture == picture && PictureBytes() == bytes;
            s.width = picWidth;
            s.height = picHeight;
            s.planes = picPlanes;
            s.bits = picBitsPerPixel;
            s.colorSetting = colorSetting;
            s.checked = CheckedModes();
            s.title = Title();
            s.name = currentFileName;
            seen.push_back(s);
        }
    }});
    ASSERT_EQ(seen.size(), 3u);
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].boxes, std::vector<std::string>{"No Picture in the Clipboard"});
        EXPECT_TRUE(seen[i].samePicture);
        EXPECT_EQ(seen[i].width, 20);
        EXPECT_EQ(seen[i].height, 6);
        EXPECT_EQ(seen[i].planes, display.planes);
        EXPECT_EQ(seen[i].bits, display.bitsPixel);
        EXPECT_EQ(seen[i].colorSetting, IDM_COLOR);
        EXPECT_EQ(seen[i].checked, (std::vector<WORD>{IDM_MODEA, IDM_COLOR}));
        EXPECT_EQ(seen[i].title, "Zendry Cut File Utility - PIC.CUT");
        EXPECT_EQ(seen[i].name, "PIC.CUT");
    }
}

// A paste that fails once the old buffer is freed leaves no picture: the
// title alone, the default name, the display's format; the colour setting
// stays as the bitmap chose it.
TEST_F(ClipboardTest, PasteWithoutMemoryLeavesNoPicture) {
    WriteCut("pic.cut", ztest::MakePicture(20, 6, 1));
    QGuiApplication::clipboard()->setImage(Foreign(400, 300));
    int16_t result = -1;
    std::string title;
    Run({[&] {
        LoadPicture("PIC.CUT");
        zt::SetGlobalCeiling(2000);
        result = PasteFromClipboard();
        zt::SetGlobalCeiling(0x40000000);
        title = Title();
    }});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Not Enough Memory"});
    EXPECT_EQ(hPicture, 0);
    EXPECT_EQ(picWidth, 0);
    EXPECT_EQ(picHeight, 0);
    EXPECT_EQ(title, "Zendry Cut File Utility");
    EXPECT_STREQ(currentFileName, "CUT.CUT");
    EXPECT_EQ(picPlanes, display.planes);
    EXPECT_EQ(picBitsPerPixel, display.bitsPixel);
    EXPECT_EQ(colorSetting, display.planes > 2 ? IDM_COLOR : IDM_MONOCHROME);
}

TEST_F(ClipboardTest, CopyFailuresLeaveThePicture) {
    WriteCut("pic.cut", ztest::MakePicture(20, 6, 1));
    int16_t noPicture = -1, heldOpen = -1;
    std::vector<std::string> first, second;
    std::vector<uint8_t> before, after;
    Run({[&] {
        noPicture = CopyToClipboard();
        first = BoxTexts();
        boxes.clear();
        LoadPicture("PIC.CUT");
        before = PictureBytes();
        OpenClipboard(hwndMain);
        heldOpen = CopyToClipboard();
        CloseClipboard();
        second = BoxTexts();
        after = PictureBytes();
    }});
    EXPECT_EQ(noPicture, 0);
    EXPECT_EQ(first, std::vector<std::string>{"Not A Valid Cut File"});
    EXPECT_EQ(heldOpen, 0);
    EXPECT_EQ(second, std::vector<std::string>{"No Picture in the Clipboard"});
    EXPECT_EQ(after, before);
    EXPECT_EQ(picWidth, 20);
}

// Copy under Monochrome makes one plane of one bit whatever the picture's
// planes; under Color a buffer filled under Monochrome goes as the one plane
// it holds. Either way the pasted copy has one plane.
TEST_F(ClipboardTest, CopiedBitmapHasThePlanesTheBufferHolds) {
    WriteCut("pic.cut", ztest::MakePicture(24, 5, 6));
    QGuiApplication::clipboard()->setImage(Foreign(24, 5));
    int16_t planesAfterMonochromeCopy = 0, planesAfterColorCopy = 0;
    Run({[&] {
        PasteFromClipboard();  // the display's planes
        DoCommand(IDM_MONOCHROME);
        CopyToClipboard();
        PasteFromClipboard();
        planesAfterMonochromeCopy = picPlanes;
        DoCommand(IDM_MONOCHROME);
        LoadPicture("PIC.CUT");
        DoCommand(IDM_COLOR);
        CopyToClipboard();
        PasteFromClipboard();
        planesAfterColorCopy = picPlanes;
    }});
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(planesAfterMonochromeCopy, 1);
    EXPECT_EQ(planesAfterColorCopy, 1);
}

}  // namespace
