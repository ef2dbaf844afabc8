// The picture to and from the clipboard: Copy and Paste through the
// platform's clipboard, the format a paste adopts, and what each failure
// keeps or clears.
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <algorithm>
#include <iterator>

#include "cuttest.h"
#include "kernel/testhooks.h"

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

// A bitmap of any format a program hands to the clipboard: the paste takes
// its size, planes and bits per pixel, sizes the buffer by its planes, and
// takes its bits; three planes or more mean Color.
TEST_F(ClipboardTest, PasteAdoptsTheBitmapsFormat) {
    struct Case {
        int16_t width, height;
        BYTE planes, bits;
        WORD setting;
    };
    const Case cases[] = {
        {19, 3, 1, 1, IDM_MONOCHROME}, {19, 3, 2, 1, IDM_MONOCHROME}, {19, 3, 3, 1, IDM_COLOR},
        {10, 4, 1, 2, IDM_MONOCHROME}, {10, 4, 4, 4, IDM_COLOR},      {7, 2, 1, 8, IDM_MONOCHROME},
        {9, 5, 8, 1, IDM_COLOR},       {6, 6, 1, 3, IDM_MONOCHROME},
    };
    struct Seen {
        int16_t result, width, height, planes, bits, perByte, setting;
        LONG formula;
        std::vector<uint8_t> pasted, given;
        std::vector<WORD> checked;
    };
    std::vector<Seen> seen;
    Run({[&] {
        for (const Case& c : cases) {
            size_t rowBytes = static_cast<size_t>((c.width * c.bits + 15) / 16 * 2);
            std::vector<uint8_t> given(rowBytes * c.height * c.planes);
            for (size_t i = 0; i < given.size(); ++i)
                given[i] = static_cast<uint8_t>(i * 37 + 11);
            HBITMAP hbm = CreateBitmap(c.width, c.height, c.planes, c.bits,
                                       reinterpret_cast<LPCSTR>(given.data()));
            OpenClipboard(hwndMain);
            EmptyClipboard();
            EXPECT_NE(SetClipboardData(CF_BITMAP, hbm), 0);
            CloseClipboard();
            Seen s;
            s.result = PasteFromClipboard();
            s.width = picWidth;
            s.height = picHeight;
            s.planes = picPlanes;
            s.bits = picBitsPerPixel;
            s.perByte = pixelsPerByte;
            s.setting = colorSetting;
            s.checked = CheckedModes();
            s.formula = PictureBufferSize(picPlanes);
            s.pasted = PictureBytes();
            s.given = given;
            seen.push_back(s);
        }
    }});
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t i = 0; i < seen.size(); ++i) {
        const Case& c = cases[i];
        const Seen& s = seen[i];
        SCOPED_TRACE(::testing::Message()
                     << int(c.planes) << " planes, " << int(c.bits) << " bits");
        EXPECT_EQ(s.result, 1);
        EXPECT_EQ(s.width, c.width);
        EXPECT_EQ(s.height, c.height);
        EXPECT_EQ(s.planes, c.planes);
        EXPECT_EQ(s.bits, c.bits);
        EXPECT_EQ(s.perByte, 8 / c.bits);
        EXPECT_EQ(s.setting, c.setting);
        EXPECT_EQ(s.checked, (std::vector<WORD>{IDM_MODEA, c.setting}));
        EXPECT_EQ(s.formula, (c.width + 15) / (8 / c.bits) * c.planes * c.height);
        ASSERT_GE(s.pasted.size(), s.given.size());
        EXPECT_TRUE(std::equal(s.given.begin(), s.given.end(), s.pasted.begin()));
    }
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

// An image larger than any picture can be (a side beyond 32767 pixels) is
// refused as memory is refused, "Not Enough Memory", before anything has
// changed: the picture stays. Encoded bytes that are no image are no
// picture.
TEST_F(ClipboardTest, AnImageTooLargeForAnyPictureIsRefusedAsMemoryIs) {
    WriteCut("pic.cut", ztest::MakePicture(20, 6, 1));
    auto offerPng = [](const QByteArray& bytes) {
        auto* data = new QMimeData;
        data->setData(QStringLiteral("image/png"), bytes);
        QGuiApplication::clipboard()->setMimeData(data);
    };
    auto png = [](int width, int height) {
        QImage image(width, height, QImage::Format_Mono);
        image.fill(1);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    };
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"40000 pixels wide", png(40000, 2), "Not Enough Memory"},
        {"40000 rows high", png(3, 40000), "Not Enough Memory"},
        {"bytes that are no PNG", QByteArray("\x89PNG no picture"), "No Picture in the Clipboard"},
    };
    std::vector<std::vector<std::string>> seen;
    std::vector<bool> kept;
    Run({[&] {
        LoadPicture("PIC.CUT");
        HANDLE picture = hPicture;
        for (const Case& c : cases) {
            offerPng(c.bytes);
            boxes.clear();
            PasteFromClipboard();
            seen.push_back(BoxTexts());
            kept.push_back(hPicture == picture && picWidth == 20 && picHeight == 6 &&
                           Title() == "Zendry Cut File Utility - PIC.CUT");
        }
    }});
    ASSERT_EQ(seen.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(seen[i], std::vector<std::string>{cases[i].message});
        EXPECT_TRUE(kept[i]);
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

// Copy under Color gives the picture's own planes back; under Monochrome
// it makes one plane of one bit whatever the picture's planes; under Color a buffer filled under
// Monochrome goes as the one plane it holds. Either way the pasted copy has one plane.
TEST_F(ClipboardTest, CopiedBitmapHasThePlanesTheBufferHolds) {
    WriteCut("pic.cut", ztest::MakePicture(24, 5, 6));
    QGuiApplication::clipboard()->setImage(Foreign(24, 5));
    int16_t planesAfterMonochromeCopy = 0, planesAfterColorCopy = 0, planesOfWholeCopy = 0;
    std::vector<uint8_t> pasted, repasted;
    Run({[&] {
        PasteFromClipboard();  // the display's planes, and Color with three or more
        pasted = PictureBytes();
        // Under Color with every plane in the buffer, the copy is the picture.
        DoCommand(IDM_COLOR);
        CopyToClipboard();
        PasteFromClipboard();
        planesOfWholeCopy = picPlanes;
        repasted = PictureBytes();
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
    EXPECT_EQ(planesOfWholeCopy, display.planes);
    EXPECT_EQ(repasted, pasted);
    EXPECT_EQ(planesAfterMonochromeCopy, 1);
    EXPECT_EQ(planesAfterColorCopy, 1);
}

}  // namespace
