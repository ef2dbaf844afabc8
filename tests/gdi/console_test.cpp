// Without a display (no Qt application): bitmaps and memory DCs work, the
// display's figures are sane and the clipboard fails cleanly.
#include <vector>

#include "gditest.h"
#include "windows.h"

using gditest::GdiTest;

namespace {

TEST_F(GdiTest, WithoutADisplayTheClipboardFailsAndDrawingStillWorks) {
    EXPECT_FALSE(OpenClipboard(1));
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_EQ(GetClipboardData(CF_BITMAP), 0);
    EXPECT_EQ(EnumClipboardFormats(0), 0);
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
    EXPECT_FALSE(CloseClipboard());

    EXPECT_EQ(GetDeviceCaps(0, HORZRES), 640);
    EXPECT_EQ(GetDeviceCaps(0, VERTRES), 480);
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(0, &tm));
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_GT(tm.tmAveCharWidth, 0);

    HDC mem = CreateCompatibleDC(0);
    HBITMAP hbm = CreateBitmap(16, 1, 1, 1, nullptr);
    HBITMAP old = SelectObject(mem, hbm);
    RECT r{4, 0, 12, 1};
    EXPECT_NE(FillRect(mem, &r, HBRUSH(GetStockObject(WHITE_BRUSH))), 0);
    EXPECT_TRUE(TextOut(mem, 0, 0, "no fonts", 8));
    uint8_t bits[2];
    EXPECT_EQ(GetBitmapBits(hbm, 2, reinterpret_cast<LPSTR>(bits)), 2);
    EXPECT_EQ(bits[0], 0x0F);
    EXPECT_EQ(bits[1], 0xF0);
    SelectObject(mem, old);
    EXPECT_TRUE(DeleteDC(mem));
}

}  // namespace
