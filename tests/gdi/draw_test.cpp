// Rectangles, lines and text on window DCs and memory DCs, and the record
// of the texts drawn.
#include <vector>

#include "gdi/surface.h"
#include "host/qt.h"
#include "gditest.h"
#include "testing.h"
#include "windows.h"

using gditest::GdiTest;
using gditest::RefIndex;

namespace {

constexpr QRgb kBack = 0xFF336699;

struct Window {
    QImage surface{80, 40, QImage::Format_RGB32};
    HDC dc = 0;
    explicit Window(QRect clip = QRect(0, 0, 80, 40), HWND hwnd = 0) {
        surface.fill(kBack);
        dc = zplatform::CreateWindowDC(hwnd, &surface, clip);
    }
    ~Window() { zplatform::ReleaseWindowDC(dc); }
    // The pixels that are no longer the background.
    QRect Changed() const {
        QRect r;
        for (int y = 0; y < surface.height(); ++y)
            for (int x = 0; x < surface.width(); ++x)
                if (surface.pixel(x, y) != kBack)
                    r |= QRect(x, y, 1, 1);
        return r;
    }
};

TEST_F(GdiTest, FillRectCoversItsRectangleWithoutRightAndBottomEdges) {
    Window w(QRect(0, 0, 30, 40));
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT r{5, 6, 20, 9};
    EXPECT_NE(FillRect(w.dc, &r, red), 0);
    EXPECT_EQ(w.Changed(), QRect(5, 6, 15, 3));
    EXPECT_EQ(w.surface.pixel(5, 6), 0xFFFF0000);
    EXPECT_EQ(zplatform::DirtyRect(w.dc), QRect(5, 6, 15, 3));
    RECT wide{25, 20, 200, 22};  // cut at the clip's edge (x = 30)
    FillRect(w.dc, &wide, red);
    EXPECT_EQ(w.surface.pixel(29, 20), 0xFFFF0000);
    EXPECT_EQ(w.surface.pixel(30, 20), kBack);
    RECT empty{10, 10, 10, 30}, inverted{10, 30, 20, 10};
    FillRect(w.dc, &empty, red);
    FillRect(w.dc, &inverted, red);
    EXPECT_EQ(w.surface.pixel(10, 15), kBack);
    EXPECT_EQ(FillRect(w.dc, nullptr, red), 0);
    EXPECT_NE(FillRect(w.dc, &r, HBRUSH(GetStockObject(NULL_BRUSH))), 0);
}

TEST_F(GdiTest, LinesLeaveOutTheirEndPoint) {
    Window w;
    EXPECT_EQ(MoveTo(w.dc, 2, 5), 0u);
    EXPECT_TRUE(LineTo(w.dc, 12, 5));
    EXPECT_EQ(w.Changed(), QRect(2, 5, 10, 1));  // x 2..11, black
    EXPECT_EQ(w.surface.pixel(2, 5), 0xFF000000);
    EXPECT_EQ(w.surface.pixel(12, 5), kBack);
    // The position moved to the end; MoveTo gives it back packed.
    EXPECT_EQ(MoveTo(w.dc, 0, 10), DWORD(MAKELONG(12, 5)));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 255, 0));
    SelectObject(w.dc, pen);
    LineTo(w.dc, 0, 20);  // vertical: y 10..19
    EXPECT_EQ(w.surface.pixel(0, 10), 0xFF00FF00);
    EXPECT_EQ(w.surface.pixel(0, 19), 0xFF00FF00);
    EXPECT_EQ(w.surface.pixel(0, 20), kBack);
    MoveTo(w.dc, 30, 30);
    LineTo(w.dc, 34, 34);  // diagonal: 4 pixels
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(w.surface.pixel(30 + i, 30 + i), 0xFF00FF00) << i;
    EXPECT_EQ(w.surface.pixel(34, 34), kBack);
    // Far outside the surface: cut, never written.
    MoveTo(w.dc, -30000, 3);
    EXPECT_TRUE(LineTo(w.dc, 30000, 3));
    EXPECT_EQ(w.surface.pixel(79, 3), 0xFF00FF00);
    EXPECT_EQ(MoveTo(w.dc, 0, 0), DWORD(MAKELONG(30000, 3)));
    MoveTo(w.dc, -5, -5);
    EXPECT_EQ(MoveTo(w.dc, 1, 1), DWORD(MAKELONG(-5, -5)));
}

TEST_F(GdiTest, TextIsDrawnBelowItsTopEdgeAndRecorded) {
    const HWND hwnd = 77;
    Window w(QRect(0, 0, 80, 40), hwnd);
    TEXTMETRIC tm{};
    GetTextMetrics(w.dc, &tm);
    EXPECT_EQ(SetTextColor(w.dc, RGB(255, 255, 0)), RGB(0, 0, 0));
    EXPECT_EQ(SetBkMode(w.dc, TRANSPARENT), OPAQUE);
    EXPECT_TRUE(TextOut(w.dc, 4, 10, "Hello world", 5));
    QRect changed = w.Changed();
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_GE(changed.top(), 10);
    EXPECT_LT(changed.bottom(), 10 + tm.tmHeight);
    EXPECT_GE(changed.left(), 4);
    EXPECT_TRUE(zplatform::ToQRect(zplatform::DirtyRect(w.dc)).contains(changed));
    // Opaque: the cell behind the text takes the background colour.
    EXPECT_EQ(SetBkMode(w.dc, OPAQUE), TRANSPARENT);
    EXPECT_EQ(SetBkColor(w.dc, RGB(0, 0, 255)), RGB(255, 255, 255));
    EXPECT_TRUE(TextOut(w.dc, 40, 0, "\xC9t\xE9", 3));  // Latin-1 letters
    EXPECT_EQ(w.surface.pixel(40, 0), 0xFF0000FF);
    EXPECT_EQ(w.surface.pixel(40, tm.tmHeight - 1), 0xFF0000FF);
    EXPECT_EQ(w.surface.pixel(40, tm.tmHeight), kBack);
    EXPECT_EQ(SetBkMode(w.dc, 7), 0);  // no such mode: nothing changes
    EXPECT_TRUE(TextOut(w.dc, 0, 0, "", 0));
    EXPECT_FALSE(TextOut(w.dc, 0, 0, "abc", -1));
    EXPECT_FALSE(TextOut(w.dc, 0, 0, nullptr, 3));

    auto texts = zplatform::testing::TextsDrawn(hwnd);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].x, 4);
    EXPECT_EQ(texts[0].y, 10);
    EXPECT_EQ(texts[0].text, "Hello");
    EXPECT_EQ(texts[1].x, 40);
    EXPECT_EQ(texts[1].text, "\xC9t\xE9");
    EXPECT_TRUE(zplatform::testing::TextsDrawn(78).empty());
    // Text cut away by the clip is still recorded: it was drawn.
    Window clipped(QRect(0, 0, 5, 5), hwnd);
    TextOut(clipped.dc, 50, 30, "far", 3);
    EXPECT_TRUE(clipped.Changed().isEmpty());
    EXPECT_EQ(zplatform::testing::TextsDrawn(hwnd).size(), 3u);
    zplatform::testing::ClearTextsDrawn(hwnd);
    EXPECT_TRUE(zplatform::testing::TextsDrawn(hwnd).empty());
}

// Drawing into a memory DC changes the selected bitmap's bits, each colour
// becoming the nearest pixel value of the bitmap's format.
TEST_F(GdiTest, DrawingOnBitmapsWritesTheirPixelValues) {
    gditest::DisplayScope scope("ega");
    HDC mem = CreateCompatibleDC(0);
    HBITMAP colour = CreateBitmap(40, 20, 4, 1, nullptr);
    HBITMAP initial = SelectObject(mem, colour);
    HBRUSH red = CreateSolidBrush(RGB(250, 10, 10));  // nearest: bright red, 12
    RECT r{3, 2, 13, 6};
    FillRect(mem, &r, red);
    HPEN cyan = CreatePen(PS_SOLID, 1, RGB(0, 128, 128));  // 3
    SelectObject(mem, cyan);
    MoveTo(mem, 0, 10);
    LineTo(mem, 40, 10);
    std::vector<uint8_t> bits(4 * 20 * 6);
    GetBitmapBits(colour, LONG(bits.size()), reinterpret_cast<LPSTR>(bits.data()));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            unsigned want = (x >= 3 && x < 13 && y >= 2 && y < 6) ? 12 : y == 10 ? 3 : 0;
            ASSERT_EQ(RefIndex(bits, 40, 20, 4, 1, x, y), want) << x << "," << y;
        }
    // Text in white on the bitmap: some pixels become 15, all within the
    // text's rows, and no others change.
    SetTextColor(mem, RGB(255, 255, 255));
    SetBkMode(mem, TRANSPARENT);
    TEXTMETRIC tm{};
    GetTextMetrics(mem, &tm);
    EXPECT_TRUE(TextOut(mem, 15, 3, "Wm", 2));
    GetBitmapBits(colour, LONG(bits.size()), reinterpret_cast<LPSTR>(bits.data()));
    int white = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 15; x < 40; ++x) {
            auto v = RefIndex(bits, 40, 20, 4, 1, x, y);
            if (y < 3 || y >= 3 + tm.tmHeight) {
                ASSERT_EQ(v, y == 10 ? 3u : 0u) << x << "," << y;
            }
            white += v == 15;
        }
    EXPECT_GT(white, 5);

    // A one-bit bitmap: light colours set the bit, dark ones clear it.
    HBITMAP mono = CreateBitmap(16, 2, 1, 1, nullptr);
    SelectObject(mem, mono);
    RECT all{0, 0, 16, 2}, left{0, 0, 8, 1};
    FillRect(mem, &all, HBRUSH(GetStockObject(LTGRAY_BRUSH)));
    FillRect(mem, &left, HBRUSH(GetStockObject(DKGRAY_BRUSH)));
    uint8_t mbits[4];
    GetBitmapBits(mono, 4, reinterpret_cast<LPSTR>(mbits));
    EXPECT_EQ(mbits[0], 0x00);
    EXPECT_EQ(mbits[1], 0xFF);
    EXPECT_EQ(mbits[2], 0xFF);
    EXPECT_EQ(mbits[3], 0xFF);
    SelectObject(mem, initial);
    DeleteDC(mem);
}

}  // namespace
