// Bad input while the sample runs: clipboard pictures of absurd size,
// bitmaps of impossible formats, stale handles, a dialog template that does
// not exist, a message box while another is open. Each call gets the
// platform's failure result and the program goes on working.
#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <cstring>

#include "sampletest.h"

using namespace sampletest;
namespace zt = zplatform::testing;

namespace {

uint32_t Crc32(const QByteArray& data) {
    uint32_t crc = 0xFFFFFFFFu;
    for (char ch : data) {
        crc ^= static_cast<uint8_t>(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

void Put32(QByteArray* out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out->append(static_cast<char>((v >> shift) & 0xFF));
}

void Chunk(QByteArray* out, const char* type, const QByteArray& body) {
    Put32(out, static_cast<uint32_t>(body.size()));
    QByteArray typed = QByteArray(type, 4) + body;
    out->append(typed);
    Put32(out, Crc32(typed));
}

// A PNG file whose header claims width x height grey pixels; its data is a
// few bytes.
QByteArray PngClaiming(uint32_t width, uint32_t height) {
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray ihdr;
    Put32(&ihdr, width);
    Put32(&ihdr, height);
    ihdr.append(static_cast<char>(8));  // bit depth
    ihdr.append(static_cast<char>(0));  // grey
    ihdr.append(3, '\0');               // compression, filter, interlace
    Chunk(&png, "IHDR", ihdr);
    Chunk(&png, "IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8));
    Chunk(&png, "IEND", QByteArray());
    return png;
}

// After bad input the program still copies and pastes its pattern.
void ExpectStillWorks() {
    copyResult = -1;
    pasteResult = -1;
    EXPECT_TRUE(zt::ChooseMenuItem(hwndMain, IDM_COPY));
    EXPECT_EQ(copyResult, 1);
    EXPECT_TRUE(zt::ChooseMenuItem(hwndMain, IDM_PASTE));
    EXPECT_EQ(pasteResult, 1);
    EXPECT_EQ(pastedInfo.bmWidth, PATTERN_WIDTH);
    zt::PumpMessages();
    EXPECT_TRUE(IsWindow(hwndMain));
}

}  // namespace

// Inside a script step: stop the step (and the test) when a need is not met.
#define REQUIRE(cond)                           \
    if (!(cond)) {                              \
        ADD_FAILURE() << "required: " << #cond; \
        return true;                            \
    }

using SampleBadInputTest = SampleTest;

// Clipboard pictures no picture of this system can be: refused as memory is
// refused (no bitmap), the paste reports it, and the program goes on.
TEST_F(SampleBadInputTest, AbsurdClipboardPicturesAreRefused) {
    struct Case {
        const char* what;
        std::function<void()> offer;
    };
    std::vector<Case> cases = {
        {"wider than a 16-bit width",
         [] { SetClipboardImage(QImage(40000, 1, QImage::Format_RGB32)); }},
        {"taller than a 16-bit height",
         [] { SetClipboardImage(QImage(1, 33000, QImage::Format_RGB32)); }},
        {"a PNG claiming 100000 x 100000",
         [] { SetClipboardBytes("image/png", PngClaiming(100000, 100000)); }},
        {"a PNG claiming 30000 x 30000",
         [] { SetClipboardBytes("image/png", PngClaiming(30000, 30000)); }},
        {"a PNG cut short", [] { SetClipboardBytes("image/png", PngClaiming(64, 64).left(20)); }},
        {"nothing at all", [] { ClearClipboard(); }},
    };
    RunSample({[&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            c.offer();
            boxes.clear();
            EXPECT_TRUE(OpenClipboard(hwndMain));
            EXPECT_EQ(GetClipboardData(CF_BITMAP), 0);
            EXPECT_TRUE(CloseClipboard());

            EXPECT_TRUE(zt::ChooseMenuItem(hwndMain, IDM_PASTE));
            EXPECT_EQ(pasteResult, 0);
            EXPECT_EQ(hPasted, 0);
            EXPECT_EQ(boxes.size(), 1u);
            if (!boxes.empty()) {
                EXPECT_EQ(boxes[0].text, "No Picture in the Clipboard");
                EXPECT_EQ(boxes[0].caption, "Error");
                EXPECT_EQ(boxes[0].style, MB_OK | MB_ICONEXCLAMATION);
            }
            // The clipboard is not left open.
            EXPECT_TRUE(OpenClipboard(hwndMain));
            EXPECT_TRUE(CloseClipboard());
        }
        boxes.clear();
        ExpectStillWorks();
        EXPECT_TRUE(boxes.empty());
        return true;
    }});
}

// Bitmaps of formats no display has, and sizes no picture can have, are not
// made; the program goes on.
TEST_F(SampleBadInputTest, ImpossibleBitmapFormatsAreRefused) {
    struct Case {
        int16_t width, height;
        BYTE planes, bits;
    };
    const Case cases[] = {
        {8, 8, 0, 1},  {8, 8, 1, 0},         {8, 8, 9, 1},
        {8, 8, 1, 9},  {8, 8, 255, 255},     {-8, 8, 1, 1},
        {8, -8, 1, 1}, {32767, 32767, 8, 8}, {-32768, -32768, 1, 1},
    };
    RunSample({[&] {
        static const char bits[64] = {};
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " planes "
                                              << int(c.planes) << " bits " << int(c.bits));
            EXPECT_EQ(CreateBitmap(c.width, c.height, c.planes, c.bits, nullptr), 0);
            EXPECT_EQ(CreateBitmap(c.width, c.height, c.planes, c.bits, bits), 0);
        }
        ExpectStillWorks();
        return true;
    }});
}

// Bits handed over in a global block too small for the bitmap: the block is
// never read past its end (the sanitizers watch), and what it holds is kept.
TEST_F(SampleBadInputTest, BitsInAShortGlobalBlockAreNotOverread) {
    RunSample({[&] {
        HANDLE hMem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 10);
        REQUIRE(hMem != 0);
        LPSTR p = GlobalLock(hMem);
        REQUIRE(p != nullptr);
        for (int i = 0; i < 10; ++i)
            p[i] = static_cast<char>(0xA0 + i);
        HBITMAP hbm = CreateBitmap(64, 64, 1, 1, p);
        GlobalUnlock(hMem);
        if (hbm != 0) {
            char got[10] = {};
            EXPECT_EQ(GetBitmapBits(hbm, 10, got), 10);
            for (int i = 0; i < 10; ++i)
                EXPECT_EQ(static_cast<BYTE>(got[i]), 0xA0 + i);
            EXPECT_TRUE(DeleteObject(hbm));
        }
        GlobalFree(hMem);
        ExpectStillWorks();
        return true;
    }});
}

// Counts smaller than the record or the bits: never written past.
TEST_F(SampleBadInputTest, ShortBuffersAreNotOverrun) {
    RunSample({[&] {
        static const char bits[8 * 2] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        HBITMAP hbm = CreateBitmap(16, 8, 1, 1, bits);
        REQUIRE(hbm != 0);
        char buf[32];
        std::memset(buf, 0x5A, sizeof buf);
        EXPECT_EQ(GetBitmapBits(hbm, 5, buf), 5);
        EXPECT_EQ(std::memcmp(buf, bits, 5), 0);
        for (int i = 5; i < 32; ++i)
            EXPECT_EQ(buf[i], 0x5A) << i;
        EXPECT_EQ(GetBitmapBits(hbm, 0, buf), 0);
        EXPECT_EQ(GetBitmapBits(hbm, -1, buf), 0);
        // More than the bitmap holds: the count it holds.
        EXPECT_EQ(GetBitmapBits(hbm, 32, buf), 16);

        std::memset(buf, 0x5A, sizeof buf);
        int16_t n = GetObject(hbm, 4, buf);
        EXPECT_LE(n, 4);
        for (int i = 4; i < 32; ++i)
            EXPECT_EQ(buf[i], 0x5A) << i;
        BITMAP bm;
        EXPECT_EQ(GetObject(hbm, sizeof bm, reinterpret_cast<LPSTR>(&bm)), 14);
        EXPECT_EQ(bm.bmWidth, 16);
        EXPECT_EQ(bm.bmHeight, 8);
        EXPECT_EQ(bm.bmWidthBytes, 2);
        EXPECT_EQ(bm.bmPlanes, 1);
        EXPECT_EQ(bm.bmBitsPixel, 1);
        EXPECT_TRUE(DeleteObject(hbm));
        ExpectStillWorks();
        return true;
    }});
}

// Handles used after they were given back fail as the platform fails them.
TEST_F(SampleBadInputTest, StaleHandlesFail) {
    RunSample({[&] {
        HDC hdc = GetDC(hwndMain);
        REQUIRE(hdc != 0);
        HDC hMem = CreateCompatibleDC(hdc);
        REQUIRE(hMem != 0);
        HBITMAP hbm = CreateBitmap(8, 8, 1, 1, nullptr);
        REQUIRE(hbm != 0);
        EXPECT_TRUE(DeleteObject(hbm));
        EXPECT_FALSE(DeleteObject(hbm));
        BITMAP bm;
        EXPECT_EQ(GetObject(hbm, sizeof bm, reinterpret_cast<LPSTR>(&bm)), 0);
        char buf[8];
        EXPECT_EQ(GetBitmapBits(hbm, sizeof buf, buf), 0);
        EXPECT_EQ(SelectObject(hMem, hbm), 0);
        EXPECT_TRUE(DeleteDC(hMem));
        EXPECT_FALSE(DeleteDC(hMem));
        EXPECT_FALSE(BitBlt(hdc, 0, 0, 8, 8, hMem, 0, 0, SRCCOPY));
        EXPECT_FALSE(TextOut(hMem, 0, 0, "x", 1));
        EXPECT_EQ(ReleaseDC(hwndMain, hdc), 1);
        EXPECT_FALSE(TextOut(hdc, 0, 0, "x", 1));

        // A handle the clipboard owned is freed by the next EmptyClipboard.
        EXPECT_TRUE(zt::ChooseMenuItem(hwndMain, IDM_COPY));
        EXPECT_TRUE(OpenClipboard(hwndMain));
        HBITMAP held = GetClipboardData(CF_BITMAP);
        EXPECT_NE(held, 0);
        EXPECT_EQ(GetObject(held, sizeof bm, reinterpret_cast<LPSTR>(&bm)), 14);
        EXPECT_TRUE(EmptyClipboard());
        EXPECT_EQ(GetObject(held, sizeof bm, reinterpret_cast<LPSTR>(&bm)), 0);
        EXPECT_EQ(SetClipboardData(CF_BITMAP, held), 0);
        EXPECT_TRUE(CloseClipboard());
        EXPECT_FALSE(CloseClipboard());

        // A stale window.
        HWND gone = 0x7F00;
        EXPECT_FALSE(IsWindow(gone));
        EXPECT_EQ(SendMessage(gone, WM_PAINT, 0, 0), 0);
        EXPECT_EQ(GetDC(gone), 0);
        EXPECT_EQ(GetMenu(gone), 0);
        EXPECT_FALSE(DestroyWindow(gone));

        ExpectStillWorks();
        return true;
    }});
}

// The clipboard opened twice by this process: the second open fails.
TEST_F(SampleBadInputTest, ClipboardOpenTwiceFails) {
    RunSample({[&] {
        EXPECT_TRUE(OpenClipboard(hwndMain));
        EXPECT_FALSE(OpenClipboard(hwndMain));
        // The program's own copy fails while it is held open, and says so.
        boxes.clear();
        EXPECT_TRUE(zt::ChooseMenuItem(hwndMain, IDM_COPY));
        EXPECT_EQ(copyResult, 0);
        REQUIRE(boxes.size() == 1u);
        EXPECT_EQ(boxes[0].text, "No Picture in the Clipboard");
        // Its CloseClipboard closed it; it opens again.
        EXPECT_TRUE(OpenClipboard(hwndMain));
        EXPECT_TRUE(CloseClipboard());
        ExpectStillWorks();
        return true;
    }});
}

// A dialog template that does not exist: DialogBox gives -1 at once.
TEST_F(SampleBadInputTest, MissingDialogTemplateGivesMinusOne) {
    int responderCalls = 0;
    zt::SetDialogResponder([&](HWND hDlg, const std::string&) {
        ++responderCalls;
        zt::ClickButton(hDlg, IDCANCEL);
    });
    RunSample({[&] {
        EXPECT_EQ(RunSampleDialog("NoSuchDialog"), -1);
        EXPECT_EQ(RunSampleDialog(MAKEINTRESOURCE(999)), -1);
        EXPECT_EQ(DialogBox(instance, "SampleDlg", hwndMain, nullptr), -1);
        EXPECT_EQ(responderCalls, 0);
        // The real one still works.
        EXPECT_TRUE(zt::ChooseMenuItem(hwndMain, IDM_DIALOG));
        EXPECT_EQ(dialogResult, IDCANCEL);
        ExpectStillWorks();
        return true;
    }});
    EXPECT_EQ(responderCalls, 1);
    EXPECT_TRUE(HasLine(LogLines(logPath), "dialog -1 "));
}

// A message box asked for while another is open gets 0; the first one goes
// on and its answer reaches the program.
TEST_F(SampleBadInputTest, MessageBoxWhileAnotherIsOpenGivesZero) {
    int16_t nested = -1;
    int calls = 0;
    zt::SetMessageBoxResponder([&](const zt::MessageBoxCall& call) -> int16_t {
        ++calls;
        boxes.push_back(call);
        if (calls == 1)
            nested = MessageBox(hwndMain, "second", "Nested", MB_OK);
        return IDNO;
    });
    RunSample({[&] {
        EXPECT_TRUE(zt::ChooseMenuItem(hwndMain, IDM_MESSAGE));
        EXPECT_EQ(messageResult, IDNO);
        // Once it is closed, boxes show again.
        EXPECT_EQ(MessageBox(hwndMain, "third", "Again", MB_OK), IDNO);
        ExpectStillWorks();
        return true;
    }});
    EXPECT_EQ(nested, 0);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Keep the sample running?");
    EXPECT_EQ(boxes[1].text, "third");
}
