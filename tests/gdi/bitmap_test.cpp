// Bitmaps keep exactly the bits they are given; their record, their bits
// and the refusals; the display's capabilities; objects in device contexts.
#include <cstring>
#include <vector>

#include "gditest.h"
#include "windows.h"

using gditest::GdiTest;

namespace {

// One bitmap format and the row length it must get. Rows are padded to 16-bit words: 17 one-bit
// pixels need two words, so widthBytes is 4, and 11 eight-bit pixels fill 88 bits, rounded up to
// 96, so 12.
struct Shape {
    int16_t width, height;
    BYTE planes, bitsPixel;
    int16_t widthBytes;
};

// Sends pattern bits through CreateBitmap and back, checking the record on the way. A plane is a
// full run of rows, so the size is widthBytes x height x planes: 640 x 200 in 4 planes takes 80 x
// 200 x 4 = 64000 bytes.
TEST_F(GdiTest, BitmapsKeepWordAlignedRowsAndPlanesOneAfterAnother) {
    const Shape shapes[] = {
        {1, 1, 1, 1, 2},      {16, 3, 1, 1, 2}, {17, 3, 1, 1, 4},  {100, 50, 1, 1, 14},
        {640, 200, 4, 1, 80}, {33, 5, 4, 1, 6}, {10, 4, 1, 8, 10}, {11, 4, 1, 8, 12},
        {7, 3, 1, 4, 4},      {9, 2, 3, 2, 4},  {5, 2, 8, 8, 6},
    };
    for (const Shape& s : shapes) {
        // The BYTE fields are cast to int because a stream would print them as characters.
        SCOPED_TRACE(testing::Message() << s.width << "x" << s.height << " " << int(s.planes) << "x"
                                        << int(s.bitsPixel));
        std::vector<uint8_t> bits =
            gditest::PatternBits(s.width, s.height, s.planes, s.bitsPixel, s.width);
        // Ties the helper's buffer to the table's row length. With a shorter buffer, the
        // comparisons below would not cover the whole bitmap.
        ASSERT_EQ(bits.size(), size_t(s.widthBytes) * s.height * s.planes);
        HBITMAP hbm = CreateBitmap(s.width, s.height, s.planes, s.bitsPixel,
                                   reinterpret_cast<LPCSTR>(bits.data()));
        ASSERT_NE(hbm, 0);

        BITMAP bm;
        // The filler is not zero, so the zero expected in bmType and bmBits has to be written by
        // GetObject.
        std::memset(&bm, 0x5A, sizeof bm);
        // The record is 14 bytes: four 16-bit fields, two single bytes and a four-byte bits field.
        // The result counts the bytes copied.
        EXPECT_EQ(GetObject(hbm, sizeof bm, reinterpret_cast<LPSTR>(&bm)), 14);
        EXPECT_EQ(bm.bmType, 0);
        EXPECT_EQ(bm.bmWidth, s.width);
        EXPECT_EQ(bm.bmHeight, s.height);
        EXPECT_EQ(bm.bmWidthBytes, s.widthBytes);
        EXPECT_EQ(bm.bmPlanes, s.planes);
        EXPECT_EQ(bm.bmBitsPixel, s.bitsPixel);
        EXPECT_EQ(DWORD{bm.bmBits}, 0u);

        // The bits come back as given, with room to spare in the buffer.
        std::vector<uint8_t> back(bits.size() + 8, 0xEE);
        EXPECT_EQ(GetBitmapBits(hbm, LONG(back.size()), reinterpret_cast<LPSTR>(back.data())),
                  LONG(bits.size()));
        EXPECT_TRUE(std::equal(bits.begin(), bits.end(), back.begin()));
        // The first byte past the bitmap's own size must still hold the filler, even though the
        // count passed in allowed eight more.
        EXPECT_EQ(back[bits.size()], 0xEE);
        EXPECT_TRUE(DeleteObject(hbm));
    }
}

// Uses a 100 x 50 one-bit bitmap, which takes 14 x 50 = 700 bytes, to check that the smaller of
// the requested count and the real size decides.
TEST_F(GdiTest, RecordsAndBitsAreCopiedNoFurtherThanAsked) {
    std::vector<uint8_t> bits = gditest::PatternBits(100, 50, 1, 1, 7);
    HBITMAP hbm = CreateBitmap(100, 50, 1, 1, reinterpret_cast<LPCSTR>(bits.data()));
    ASSERT_NE(hbm, 0);

    unsigned char record[14];
    std::memset(record, 0xEE, sizeof record);
    // Six bytes cover the type, width and height. Offset 6, the low byte of bmWidthBytes, must
    // keep its filler.
    EXPECT_EQ(GetObject(hbm, 6, reinterpret_cast<LPSTR>(record)), 6);
    EXPECT_EQ(record[2], 100);  // bmWidth, low byte
    EXPECT_EQ(record[6], 0xEE);
    EXPECT_EQ(GetObject(hbm, 0, reinterpret_cast<LPSTR>(record)), 0);
    EXPECT_EQ(GetObject(hbm, 14, nullptr), 0);

    std::vector<uint8_t> part(700, 0xEE);
    EXPECT_EQ(GetBitmapBits(hbm, 300, reinterpret_cast<LPSTR>(part.data())), 300);
    EXPECT_TRUE(std::equal(bits.begin(), bits.begin() + 300, part.begin()));
    EXPECT_EQ(part[300], 0xEE);
    EXPECT_EQ(GetBitmapBits(hbm, 0, reinterpret_cast<LPSTR>(part.data())), 0);
    // A negative count copies nothing. Taken as unsigned it would become a huge length.
    EXPECT_EQ(GetBitmapBits(hbm, -5, reinterpret_cast<LPSTR>(part.data())), 0);
    EXPECT_EQ(GetBitmapBits(hbm, 700, nullptr), 0);

    // SetBitmapBits replaces at most what it is given.
    std::vector<uint8_t> ones(10, 0xFF);
    EXPECT_EQ(SetBitmapBits(hbm, 10, reinterpret_cast<LPCSTR>(ones.data())), 10);
    // Reading everything back shows where the write stopped: byte 9 is the last one replaced, and
    // byte 10 still has its pattern value.
    EXPECT_EQ(GetBitmapBits(hbm, 700, reinterpret_cast<LPSTR>(part.data())), 700);
    EXPECT_EQ(part[9], 0xFF);
    EXPECT_EQ(part[10], bits[10]);
    // The count is far larger than the 700-byte source vector, so it must be cut to the bitmap's
    // size before the source is read.
    EXPECT_EQ(SetBitmapBits(hbm, 100000, reinterpret_cast<LPCSTR>(bits.data())), 700);

    // Null bits give a bitmap of zeros.
    HBITMAP blank = CreateBitmap(20, 2, 4, 1, nullptr);
    // The bitmap takes 4 bytes a row x 2 rows x 4 planes = 32 bytes. The 16 read here are its
    // first two planes, and the filler shows that the zeros were really copied.
    std::vector<uint8_t> zeros(16, 0xEE);
    EXPECT_EQ(GetBitmapBits(blank, 16, reinterpret_cast<LPSTR>(zeros.data())), 16);
    EXPECT_EQ(zeros, std::vector<uint8_t>(16, 0));
}

TEST_F(GdiTest, ImpossibleBitmapsAreRefused) {
    // Shapes just outside the limits, and sizes too large to hold. The last one has rows of 32768
    // bytes, so 32768 x 16385 x 2 = 1073807360 bytes, which is 65536 more than 1 GiB. A height of
    // -32768 is there because its negation does not fit in 16 bits.
    struct Case {
        int16_t width, height;
        int planes, bitsPixel;
    } cases[] = {
        {0, 10, 1, 1},        {10, 0, 1, 1},   {-1, 10, 1, 1},   {10, -32768, 1, 1},
        {10, 10, 0, 1},       {10, 10, 9, 1},  {10, 10, 255, 1}, {10, 10, 1, 0},
        {10, 10, 1, 9},       {10, 10, 1, 24}, {10, 10, 1, 32},  {32767, 32767, 8, 8},
        {32767, 32767, 2, 8},  // 2 GiB
        {32767, 32767, 3, 4},  // 1.5 GiB
        {32767, 16385, 2, 8},  // just over 1 GiB
    };
    char bits[64] = {};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.width << "x" << c.height << " " << c.planes << "x" << c.bitsPixel);
        // Each shape is tried with bits and with null, so the refusal has to rest on the shape
        // alone. The 64 bytes are fewer than several of these shapes would need.
        EXPECT_EQ(CreateBitmap(c.width, c.height, BYTE(c.planes), BYTE(c.bitsPixel), bits), 0);
        EXPECT_EQ(CreateBitmap(c.width, c.height, BYTE(c.planes), BYTE(c.bitsPixel), nullptr), 0);
    }
    // A zero or negative size is refused here too, not turned into a small default bitmap.
    EXPECT_EQ(CreateCompatibleBitmap(0, 0, 5), 0);
    EXPECT_EQ(CreateCompatibleBitmap(0, 5, -5), 0);
}

TEST_F(GdiTest, BitsInAGlobalBlockAreNeverReadPastItsEnd) {
    // A 64 x 20 one-bit bitmap needs 160 bytes; the block holds 100.
    HANDLE block = GlobalAlloc(GMEM_MOVEABLE, 100);
    ASSERT_NE(block, 0);
    char* p = GlobalLock(block);
    ASSERT_NE(p, nullptr);
    // The values run from 1 to 100 and are never zero, so a copied byte cannot be mistaken for the
    // zero filling that follows.
    for (int i = 0; i < 100; ++i)
        p[i] = char(i + 1);
    HBITMAP hbm = CreateBitmap(64, 20, 1, 1, p);
    ASSERT_NE(hbm, 0);
    std::vector<uint8_t> back(160, 0xEE);
    ASSERT_EQ(GetBitmapBits(hbm, 160, reinterpret_cast<LPSTR>(back.data())), 160);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(back[i], uint8_t(i + 1)) << i;
    for (int i = 100; i < 160; ++i)
        ASSERT_EQ(back[i], 0) << i;  // what the block does not hold is zero

    // From the middle of the block, only what is left of it is read.
    HBITMAP tail = CreateBitmap(64, 20, 1, 1, p + 90);
    // Ten bytes remain from offset 90, holding 91 to 100. The buffer still has the first bitmap's
    // bytes, where back[10] was 11, so a zero there was written by this call.
    ASSERT_EQ(GetBitmapBits(tail, 160, reinterpret_cast<LPSTR>(back.data())), 160);
    EXPECT_EQ(back[9], 100);
    EXPECT_EQ(back[10], 0);

    // Nor is a block written past its end.
    EXPECT_EQ(GetBitmapBits(hbm, 160, p + 40), 60);
    EXPECT_EQ(GetObject(hbm, 14, p + 95), 5);
    EXPECT_EQ(SetBitmapBits(hbm, 160, p + 50), 50);
    GlobalUnlock(block);
    GlobalFree(block);
}

// A bitmap made from a whole locked block shares its bytes instead of
// copying them; neither side may see the other's later writes, and the
// bitmap outlives the block.
TEST_F(GdiTest, ABitmapAndTheBlockItWasMadeFromStayApart) {
    // 64 one-bit pixels make 8 bytes a row, and 20 rows make 160, so the block has exactly the
    // bitmap's size.
    HANDLE block = GlobalAlloc(GMEM_MOVEABLE, 160);
    ASSERT_NE(block, 0);
    char* p = GlobalLock(block);
    ASSERT_NE(p, nullptr);
    // Multiplying by 7 gives 160 different byte values modulo 256, so a shifted or repeated byte
    // would show.
    for (int i = 0; i < 160; ++i)
        p[i] = char(i * 7 + 3);
    // The expected bytes are copied out now, because the block itself is overwritten further down.
    std::vector<uint8_t> pattern(p, p + 160);
    HBITMAP made = CreateBitmap(64, 20, 1, 1, p);
    ASSERT_NE(made, 0);
    GlobalUnlock(block);

    // The block is written again: the bitmap keeps what it was made from.
    p = GlobalLock(block);
    ASSERT_NE(p, nullptr);
    std::memset(p, 0xFF, 160);
    HBITMAP second = CreateBitmap(64, 20, 1, 1, p);
    ASSERT_NE(second, 0);
    GlobalUnlock(block);
    std::vector<uint8_t> back(160);
    ASSERT_EQ(GetBitmapBits(made, 160, reinterpret_cast<LPSTR>(back.data())), 160);
    EXPECT_EQ(back, pattern);

    // Drawing on the second bitmap and setting its bits leave the block alone.
    HDC hdc = CreateCompatibleDC(0);
    HANDLE old = SelectObject(hdc, second);
    // The right and bottom edges are exclusive, so black covers rows 0 to 9: the first 10 x 8 = 80
    // bytes of the second bitmap become zero.
    RECT all = {0, 0, 64, 10};
    FillRect(hdc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // Putting the old bitmap back releases the second one, which is still read and deleted below.
    SelectObject(hdc, old);
    DeleteDC(hdc);
    std::vector<uint8_t> half(80, 0x0F);
    EXPECT_EQ(SetBitmapBits(made, 80, reinterpret_cast<LPCSTR>(half.data())), 80);
    p = GlobalLock(block);
    ASSERT_NE(p, nullptr);
    // Neither the zeros drawn on one bitmap nor the 0x0F bytes set in the other may turn up in the
    // block, which was last filled with 0xFF.
    for (int i = 0; i < 160; ++i)
        ASSERT_EQ(uint8_t(p[i]), 0xFF) << i;
    GlobalUnlock(block);

    // Freed, the block leaves the bitmaps their bits.
    GlobalFree(block);
    ASSERT_EQ(GetBitmapBits(second, 160, reinterpret_cast<LPSTR>(back.data())), 160);
    for (int i = 0; i < 80; ++i)
        ASSERT_EQ(back[i], 0) << i;
    for (int i = 80; i < 160; ++i)
        ASSERT_EQ(back[i], 0xFF) << i;
    // The first bitmap now has two histories: 80 bytes from SetBitmapBits, then the second half of
    // the pattern it was made from.
    ASSERT_EQ(GetBitmapBits(made, 160, reinterpret_cast<LPSTR>(back.data())), 160);
    EXPECT_TRUE(std::equal(half.begin(), half.end(), back.begin()));
    EXPECT_TRUE(std::equal(pattern.begin() + 80, pattern.end(), back.begin() + 80));
    DeleteObject(made);
    DeleteObject(second);
}

// Each pass puts one display name in force and checks that capabilities and new bitmaps agree with
// it. Upper and lower case count as the same, and an unknown name gives the ega format.
TEST_F(GdiTest, TheDisplayIsTheOneTheEnvironmentNames) {
    struct Case {
        const char* name;
        int16_t planes, bitsPixel, colors;
    } cases[] = {{"ega", 4, 1, 16},
                 {"mono", 1, 1, 2},
                 {"vga256", 1, 8, 256},
                 {"VGA256", 1, 8, 256},
                 {"unknown", 4, 1, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must exist before the queries below; it lasts until the end of the pass, so the next
        // name starts afresh.
        gditest::DisplayScope display(c.name);
        EXPECT_EQ(GetDeviceCaps(0, PLANES), c.planes);
        EXPECT_EQ(GetDeviceCaps(0, BITSPIXEL), c.bitsPixel);
        // The number of colours is 2 to the power of planes x bits per pixel: 4 x 1 gives 16, 1 x
        // 8 gives 256.
        EXPECT_EQ(GetDeviceCaps(0, NUMCOLORS), c.colors);
        HDC mem = CreateCompatibleDC(0);
        // Handle 0 stands for the display, so this bitmap takes the display's format, unlike the
        // one made from the memory DC below.
        HBITMAP hbm = CreateCompatibleBitmap(0, 8, 8);
        BITMAP bm{};
        ASSERT_EQ(GetObject(hbm, 14, reinterpret_cast<LPSTR>(&bm)), 14);
        EXPECT_EQ(bm.bmPlanes, c.planes);
        EXPECT_EQ(bm.bmBitsPixel, c.bitsPixel);
        // A DC with the default one-bit bitmap makes one-bit bitmaps.
        HBITMAP mono = CreateCompatibleBitmap(mem, 8, 8);
        ASSERT_EQ(GetObject(mono, 14, reinterpret_cast<LPSTR>(&bm)), 14);
        EXPECT_EQ(bm.bmPlanes, 1);
        EXPECT_EQ(bm.bmBitsPixel, 1);
        DeleteDC(mem);
    }
    EXPECT_GT(GetDeviceCaps(0, HORZRES), 0);
    EXPECT_GT(GetDeviceCaps(0, VERTRES), 0);
    EXPECT_EQ(GetDeviceCaps(0, TECHNOLOGY), DT_RASDISPLAY);
    EXPECT_EQ(GetDeviceCaps(0, LOGPIXELSY), 96);
    // An unknown handle yields 0 and is not treated as the display, which only handle 0 means.
    EXPECT_EQ(GetDeviceCaps(12345, PLANES), 0);

    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(0, &tm));
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    // The height and width are checked against ranges, since exact values depend on the font in
    // use.
    EXPECT_GE(tm.tmHeight, 10);
    EXPECT_LE(tm.tmHeight, 30);
    EXPECT_GT(tm.tmAveCharWidth, 3);
    EXPECT_FALSE(GetTextMetrics(0, nullptr));
    EXPECT_FALSE(GetTextMetrics(12345, &tm));
}

// Follows selection as a form of ownership: SelectObject returns what it replaces, and an object
// cannot be deleted until it has been swapped out or its DC is gone.
TEST_F(GdiTest, MemoryDCsStartWithAOneByOneMonochromeBitmapAndSwapObjects) {
    HDC mem = CreateCompatibleDC(0);
    ASSERT_NE(mem, 0);
    HBITMAP hbm = CreateBitmap(10, 10, 4, 1, nullptr);
    // Selecting another bitmap is how the test gets hold of the initial one, which it needs again
    // to release hbm.
    HBITMAP initial = SelectObject(mem, hbm);
    ASSERT_NE(initial, 0);
    BITMAP bm{};
    ASSERT_EQ(GetObject(initial, 14, reinterpret_cast<LPSTR>(&bm)), 14);
    EXPECT_EQ(bm.bmWidth, 1);
    EXPECT_EQ(bm.bmHeight, 1);
    EXPECT_EQ(bm.bmPlanes, 1);
    EXPECT_EQ(bm.bmBitsPixel, 1);

    // A selected bitmap is not deleted, and sits in one DC only.
    EXPECT_FALSE(DeleteObject(hbm));
    HDC other = CreateCompatibleDC(mem);
    ASSERT_NE(other, 0);
    EXPECT_EQ(SelectObject(other, hbm), 0);
    // The return value is the bitmap being swapped out. From here hbm belongs to no DC, so the
    // other DC can take it.
    EXPECT_EQ(SelectObject(mem, initial), hbm);
    EXPECT_NE(SelectObject(other, hbm), 0);  // free again
    EXPECT_TRUE(DeleteDC(other));            // deleting the DC lets it go
    EXPECT_TRUE(DeleteObject(hbm));
    EXPECT_FALSE(DeleteObject(hbm));  // stale now

    // Brushes and pens return what they replace; stock objects stay.
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HBRUSH before = SelectObject(mem, red);
    EXPECT_EQ(before, GetStockObject(WHITE_BRUSH));
    EXPECT_FALSE(DeleteObject(red));
    EXPECT_EQ(SelectObject(mem, before), red);
    EXPECT_TRUE(DeleteObject(red));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    EXPECT_EQ(SelectObject(mem, pen), GetStockObject(BLACK_PEN));
    // Deleting a stock object reports success but removes nothing, so the handle can still be
    // fetched and selected afterwards.
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));
    EXPECT_NE(GetStockObject(BLACK_PEN), 0);
    EXPECT_EQ(SelectObject(mem, GetStockObject(BLACK_PEN)), pen);
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));
    HANDLE brush = GetStockObject(WHITE_BRUSH);
    // The white brush is already selected, so selecting it again returns itself. That also shows
    // it outlived the DeleteObject call above while in use.
    EXPECT_EQ(SelectObject(mem, brush), brush);  // still there
    EXPECT_TRUE(DeleteDC(mem));
    // The first call ended the handle, so a second one must fail.
    EXPECT_FALSE(DeleteDC(mem));
}

TEST_F(GdiTest, StaleAndWrongHandlesFailQuietly) {
    HBITMAP hbm = CreateBitmap(8, 8, 1, 1, nullptr);
    HDC mem = CreateCompatibleDC(0);
    HBRUSH brush = CreateSolidBrush(0);
    ASSERT_TRUE(DeleteObject(hbm));
    char buffer[64];
    RECT r{0, 0, 4, 4};
    // Three kinds of bad handle: null, one whose object was just deleted, and a number that no
    // call here returned.
    for (HANDLE h : {HANDLE(0), HANDLE(hbm), HANDLE(54321)}) {
        SCOPED_TRACE(h);
        EXPECT_EQ(GetObject(h, 14, buffer), 0);
        EXPECT_EQ(GetBitmapBits(h, 64, buffer), 0);
        EXPECT_EQ(SetBitmapBits(h, 64, buffer), 0);
        EXPECT_EQ(SelectObject(mem, h), 0);
        EXPECT_EQ(SelectObject(h, brush), 0);
        EXPECT_FALSE(DeleteObject(h));
        EXPECT_FALSE(DeleteDC(h));
        // Zero is left out because CreateCompatibleDC(0) is a valid request for a DC matching the
        // display.
        if (h != 0) {
            EXPECT_EQ(CreateCompatibleDC(h), 0);
        }
        EXPECT_EQ(FillRect(h, &r, brush), 0);
        EXPECT_EQ(FillRect(mem, &r, h), 0);
        // Only one side is bad in each transfer, so the destination and the source are checked
        // separately.
        EXPECT_FALSE(BitBlt(h, 0, 0, 4, 4, mem, 0, 0, SRCCOPY));
        EXPECT_FALSE(BitBlt(mem, 0, 0, 4, 4, h, 0, 0, SRCCOPY));
        EXPECT_FALSE(TextOut(h, 0, 0, "x", 1));
        EXPECT_FALSE(LineTo(h, 3, 3));
        // Zero is also what a position of (0, 0) or a black text colour looks like, so for these
        // calls a caller cannot tell failure from that answer.
        EXPECT_EQ(MoveTo(h, 3, 3), 0u);
        EXPECT_EQ(SetBkMode(h, TRANSPARENT), 0);
        EXPECT_EQ(SetTextColor(h, 0), 0u);
    }
    // A DC is not a drawing object, a brush is not a DC.
    EXPECT_FALSE(DeleteObject(mem));
    EXPECT_EQ(SelectObject(mem, mem), 0);
    EXPECT_FALSE(DeleteDC(brush));
    // Stock numbers outside the known range on either side, and an unknown pen style, give no
    // handle.
    EXPECT_EQ(GetStockObject(-1), 0);
    EXPECT_EQ(GetStockObject(99), 0);
    EXPECT_EQ(CreatePen(42, 1, 0), 0);
}

}  // namespace
