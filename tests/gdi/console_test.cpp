// Without a display (no Qt application): bitmaps and memory DCs work, the
// display's figures are sane and the clipboard fails cleanly.
#include <vector>

#include "gdi/surface.h"
#include "host/qt.h"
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

// Program texts are in the 8-bit Western character set: Latin-1, except
// 0x80 to 0x9F, which hold the euro sign, typographic quotes and more.
TEST(TextFromAnsi, MapsTheWesternCharacterSet) {
    const char text[] = "A\x80\x93\x9F\xE9\xFF\x81";
    QString s = zplatform::TextFromAnsi(text, 7);
    ASSERT_EQ(s.size(), 7);
    EXPECT_EQ(s[0], QChar(u'A'));
    EXPECT_EQ(s[1], QChar(0x20AC));  // euro sign
    EXPECT_EQ(s[2], QChar(0x201C));  // left double quotation mark
    EXPECT_EQ(s[3], QChar(0x0178));  // Y with diaeresis
    EXPECT_EQ(s[4], QChar(0x00E9));
    EXPECT_EQ(s[5], QChar(0x00FF));
    EXPECT_EQ(s[6], QChar(0x0081));                           // unassigned: kept as its code
    EXPECT_EQ(zplatform::TextFromAnsi(text, 3).size(), 3);    // count characters, no terminator
    EXPECT_EQ(zplatform::TextFromAnsi("abc", -1).size(), 3);  // up to the zero
    EXPECT_TRUE(zplatform::TextFromAnsi(nullptr, 5).isEmpty());
}

}  // namespace
