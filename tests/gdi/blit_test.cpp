// Block transfers into a window's backing image and between bitmaps, and
// the conversions between bitmaps and images, on each emulated display.
#include <QPainter>
#include <string>
#include <vector>

#include "gdi/surface.h"
#include "host/qt.h"
#include "gditest.h"
#include "windows.h"

using gditest::ExpectedColor;
using gditest::GdiTest;
using gditest::PatternBits;
using gditest::RefIndex;

namespace {

// Fill colour for surfaces before drawing. It is opaque and neither black, white nor a grey, so a
// pixel left alone stands out from those results.
constexpr QRgb kUntouched = 0xFF123456;

struct Format {
    int planes, bitsPixel;
};

// Adds a display name as parameter to the common fixture, so each TEST_P below runs once for every
// name in the list at the end of this group.
class BlitTest : public GdiTest, public ::testing::WithParamInterface<const char*> {};

// Paints a whole pattern bitmap of each format at (3, 2) into a surface and
// compares every pixel with the colour the display must show.
TEST_P(BlitTest, PixelsShowThroughTheDisplaysPalette) {
    const std::string display = GetParam();
    // Has to come before the DCs and the transfer, which depend on the display in force.
    gditest::DisplayScope scope(GetParam());
    const Format formats[] = {{1, 1}, {4, 1}, {2, 1}, {1, 8}, {1, 4}, {3, 2}, {8, 1}};
    for (const Format& f : formats) {
        SCOPED_TRACE(testing::Message() << f.planes << "x" << f.bitsPixel);
        // A width of 37 is no multiple of 8 or 16, so one-bit rows end in padding: 37 bits take 6
        // bytes, and the last 11 bits must not be drawn.
        const int w = 37, h = 9;
        std::vector<uint8_t> bits = PatternBits(w, h, f.planes, f.bitsPixel, 3);
        // The pattern covers x 3 to 39 and y 2 to 10, which leaves a margin on all four sides to
        // catch stray pixels.
        QImage surface(60, 20, QImage::Format_RGB32);
        surface.fill(kUntouched);
        // The DC draws straight into the surface through this pointer, so the surface must live
        // until the DC is released at the end of the pass.
        HDC win = zplatform::CreateWindowDC(0, &surface, surface.rect());
        HDC mem = CreateCompatibleDC(win);
        HBITMAP hbm = CreateBitmap(w, h, BYTE(f.planes), BYTE(f.bitsPixel),
                                   reinterpret_cast<LPCSTR>(bits.data()));
        ASSERT_NE(hbm, 0);
        HBITMAP old = SelectObject(mem, hbm);
        ASSERT_TRUE(BitBlt(win, 3, 2, w, h, mem, 0, 0, SRCCOPY));
        for (int y = 0; y < surface.height(); ++y)
            for (int x = 0; x < surface.width(); ++x) {
                bool inside = x >= 3 && x < 3 + w && y >= 2 && y < 2 + h;
                QRgb want = inside ? ExpectedColor(
                                         display, f.planes, f.bitsPixel,
                                         RefIndex(bits, w, h, f.planes, f.bitsPixel, x - 3, y - 2))
                                   : kUntouched;
                ASSERT_EQ(surface.pixel(x, y), want) << x << "," << y;
            }
        // The dirty rectangle must be exactly the area painted, not the whole surface.
        EXPECT_EQ(zplatform::DirtyRect(win), QRect(3, 2, w, h));
        // The bitmap has to leave the DC first, since DeleteObject refuses one that is still
        // selected.
        SelectObject(mem, old);
        DeleteObject(hbm);
        DeleteDC(mem);
        EXPECT_TRUE(zplatform::ReleaseWindowDC(win));
    }
}

// Plane p gives bit p of the colour index: a 4-plane bitmap whose pixel x
// has index x shows the 16 palette colours in order.
TEST_P(BlitTest, PlaneOrderGivesTheIndexBits) {
    const std::string display = GetParam();
    gditest::DisplayScope scope(GetParam());
    std::vector<uint8_t> bits(2 * 1 * 4, 0);  // 16 pixels, 1 row, 4 planes of 2 bytes
    // Pixel 5 is binary 101, so it sets planes 0 and 2: bytes 0 and 4 each get the mask 0x80 >> 5
    // = 0x04. The leftmost pixel is the highest bit.
    for (int x = 0; x < 16; ++x)
        for (int p = 0; p < 4; ++p)
            if ((x >> p) & 1)
                bits[p * 2 + x / 8] |= uint8_t(0x80 >> (x % 8));
    HBITMAP hbm = CreateBitmap(16, 1, 4, 1, reinterpret_cast<LPCSTR>(bits.data()));
    // The image is not filled beforehand because the transfer covers all 16 of its pixels.
    QImage surface(16, 1, QImage::Format_ARGB32_Premultiplied);
    HDC win = zplatform::CreateWindowDC(0, &surface, surface.rect());
    HDC mem = CreateCompatibleDC(0);
    SelectObject(mem, hbm);
    ASSERT_TRUE(BitBlt(win, 0, 0, 16, 1, mem, 0, 0, SRCCOPY));
    for (int x = 0; x < 16; ++x) {
        // On mono only the lowest index bit, which is plane 0, decides between black and white. On
        // vga256 the index itself is the grey level.
        QRgb want = display == "ega"    ? gditest::kEgaColors[x]
                    : display == "mono" ? ((x & 1) ? 0xFFFFFFFF : 0xFF000000)
                                        : qRgb(x, x, x);
        EXPECT_EQ(surface.pixel(x, 0), want) << x;
    }
}

INSTANTIATE_TEST_SUITE_P(Displays, BlitTest, ::testing::Values("ega", "mono", "vga256"));

// Only what the destination shows is converted: the clip, the surface and
// the source's extent bound the transfer, at any offset in the source.
TEST_F(GdiTest, TransfersAreCutToWhatTheWindowShows) {
    const int w = 2000, h = 1000;
    std::vector<uint8_t> bits = PatternBits(w, h, 1, 1, 11);
    HBITMAP hbm = CreateBitmap(w, h, 1, 1, reinterpret_cast<LPCSTR>(bits.data()));
    HDC mem = CreateCompatibleDC(0);
    SelectObject(mem, hbm);
    // In the third case only source columns 1995 to 1999 and rows 995 to 999 exist, so 5 x 5
    // pixels appear at (2, 1). In the fifth the source starts at (-10, -20), so the first pixel
    // drawn is (10, 20) and 40 x 30 remain of 50 x 50.
    struct Case {
        QRect clip;
        int x, y, width, height, xSrc, ySrc;
    } cases[] = {
        {QRect(10, 10, 50, 40), 5, 5, w, h, 0, 0},
        {QRect(0, 0, 100, 80), -7, -3, w, h, 0, 0},
        {QRect(0, 0, 100, 80), 2, 1, 30, 20, 1995, 995},  // runs off the source's end
        {QRect(13, 0, 29, 80), 0, 0, w, h, 3, 5},         // unaligned source bytes
        {QRect(0, 0, 100, 80), 0, 0, 50, 50, -10, -20},   // starts before the source
        {QRect(0, 0, 100, 80), 0, 0, 9, 9, 1, 1},
        {QRect(50, 50, 500, 500), 0, 0, w, h, 0, 0},  // clip beyond the surface
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " src " << c.xSrc << "," << c.ySrc);
        QImage surface(100, 80, QImage::Format_RGB32);
        surface.fill(kUntouched);
        HDC win = zplatform::CreateWindowDC(0, &surface, c.clip);
        ASSERT_TRUE(BitBlt(win, int16_t(c.x), int16_t(c.y), int16_t(c.width), int16_t(c.height),
                           mem, int16_t(c.xSrc), int16_t(c.ySrc), SRCCOPY));
        // Grows by each pixel that should be drawn, starting empty, and so ends as the bounding
        // box the DC must report.
        QRect drawn;
        for (int y = 0; y < surface.height(); ++y)
            for (int x = 0; x < surface.width(); ++x) {
                // Maps a surface position back into the source. With a destination x of -7 and a
                // source x of 0, surface column 0 shows source column 7.
                int sx = x - c.x + c.xSrc, sy = y - c.y + c.ySrc;
                bool inside = c.clip.contains(x, y) && x >= c.x && x < c.x + c.width && y >= c.y &&
                              y < c.y + c.height && sx >= 0 && sx < w && sy >= 0 && sy < h;
                QRgb want = inside ? (RefIndex(bits, w, h, 1, 1, sx, sy) ? 0xFFFFFFFF : 0xFF000000)
                                   : kUntouched;
                ASSERT_EQ(surface.pixel(x, y), want) << x << "," << y;
                if (inside)
                    drawn |= QRect(x, y, 1, 1);
            }
        EXPECT_EQ(zplatform::DirtyRect(win), drawn);
        zplatform::ReleaseWindowDC(win);
    }
    // Nothing to do is not a failure; other raster operations are not done.
    QImage surface(10, 10, QImage::Format_RGB32);
    HDC win = zplatform::CreateWindowDC(0, &surface, surface.rect());
    // An empty size, a negative size and a place wholly off the surface all succeed without
    // drawing. The dirty rectangle is checked right after them, before the calls that must fail.
    EXPECT_TRUE(BitBlt(win, 0, 0, 0, 5, mem, 0, 0, SRCCOPY));
    EXPECT_TRUE(BitBlt(win, 0, 0, -5, 5, mem, 0, 0, SRCCOPY));
    EXPECT_TRUE(BitBlt(win, 20, 20, 5, 5, mem, 0, 0, SRCCOPY));
    EXPECT_TRUE(zplatform::DirtyRect(win).Empty());
    EXPECT_FALSE(BitBlt(win, 0, 0, 5, 5, mem, 0, 0, SRCINVERT));
    EXPECT_FALSE(BitBlt(mem, 0, 0, 5, 5, win, 0, 0, SRCCOPY));  // a window is no source
    // The two kinds of DC have separate ends: a memory DC is not released as a window, and
    // DeleteDC does not take a window DC. The release that succeeds next shows the window DC
    // survived the refused call.
    EXPECT_FALSE(zplatform::ReleaseWindowDC(mem));
    EXPECT_FALSE(DeleteDC(win));
    EXPECT_TRUE(zplatform::ReleaseWindowDC(win));
    EXPECT_EQ(zplatform::CreateWindowDC(0, nullptr, QRect(0, 0, 5, 5)), 0);
}

// Surfaces are 32-bit pixels: an image of another pixel format gets no
// window DC; one with alpha (ARGB32) is drawn into like any other.
TEST_F(GdiTest, TransfersReachSurfacesOfOtherFormats) {
    std::vector<uint8_t> bits = PatternBits(20, 6, 1, 1, 5);
    HBITMAP hbm = CreateBitmap(20, 6, 1, 1, reinterpret_cast<LPCSTR>(bits.data()));
    HDC mem = CreateCompatibleDC(0);
    SelectObject(mem, hbm);
    QImage packed(30, 10, QImage::Format_RGB888);
    // This format packs pixels into 24 bits, so the surface is refused when the DC is made, not at
    // the first transfer.
    EXPECT_EQ(zplatform::CreateWindowDC(0, &packed, QRect(0, 0, 15, 10)), 0);
    QImage surface(30, 10, QImage::Format_ARGB32);
    surface.fill(Qt::red);
    // The clip covers only the left half, so a 20-pixel transfer starting at x = 1 is cut to
    // columns 1 to 14.
    HDC win = zplatform::CreateWindowDC(0, &surface, QRect(0, 0, 15, 10));
    ASSERT_TRUE(BitBlt(win, 1, 1, 20, 6, mem, 0, 0, SRCCOPY));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 30; ++x) {
            bool inside = x >= 1 && x < 15 && y >= 1 && y < 7;
            QRgb want = inside
                            ? (RefIndex(bits, 20, 6, 1, 1, x - 1, y - 1) ? 0xFFFFFFFF : 0xFF000000)
                            : 0xFFFF0000;
            ASSERT_EQ(surface.pixel(x, y), want) << x << "," << y;
        }
}

// Between bitmaps of one format the bits are copied as they are, at any
// offsets, within one bitmap too; between formats through the colours.
TEST_F(GdiTest, TransfersBetweenBitmapsCopyBitsOrConvertColours) {
    // The last format has 8 x 8 = 64 index bits, which is why the expected values below are
    // uint64_t.
    const Format formats[] = {{1, 1}, {4, 1}, {1, 8}, {3, 2}, {8, 8}};
    for (const Format& f : formats) {
        SCOPED_TRACE(testing::Message() << f.planes << "x" << f.bitsPixel);
        const int w = 45, h = 7;
        // Different seeds give the two bitmaps different patterns, so a pixel taken from the wrong
        // one can show.
        std::vector<uint8_t> a = PatternBits(w, h, f.planes, f.bitsPixel, 21);
        std::vector<uint8_t> b = PatternBits(w, h, f.planes, f.bitsPixel, 22);
        HBITMAP ha = CreateBitmap(w, h, BYTE(f.planes), BYTE(f.bitsPixel),
                                  reinterpret_cast<LPCSTR>(a.data()));
        HBITMAP hb = CreateBitmap(w, h, BYTE(f.planes), BYTE(f.bitsPixel),
                                  reinterpret_cast<LPCSTR>(b.data()));
        HDC da = CreateCompatibleDC(0), db = CreateCompatibleDC(0);
        SelectObject(da, ha);
        SelectObject(db, hb);
        // Moves from x = 3 to x = 5, a shift of two pixels, so one-bit rows cannot be copied as
        // whole bytes. The pixels around the target must stay as they were.
        ASSERT_TRUE(BitBlt(db, 5, 1, 30, 4, da, 3, 2, SRCCOPY));
        std::vector<uint8_t> out(b.size());
        GetBitmapBits(hb, LONG(out.size()), reinterpret_cast<LPSTR>(out.data()));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                bool inside = x >= 5 && x < 35 && y >= 1 && y < 5;
                // Target (5, 1) takes source (3, 2), hence x - 2 and y + 1.
                uint64_t want = inside ? RefIndex(a, w, h, f.planes, f.bitsPixel, x - 2, y + 1)
                                       : RefIndex(b, w, h, f.planes, f.bitsPixel, x, y);
                ASSERT_EQ(RefIndex(out, w, h, f.planes, f.bitsPixel, x, y), want) << x << "," << y;
            }
        // Within one bitmap, overlapping: down and to the right by (3, 2).
        std::vector<uint8_t> before = out;
        // Row 2 is both the target of row 0 and the source of row 4. Copying from the top down in
        // place would carry row 0 on into row 4. The size also runs past the right and bottom
        // edges and has to be cut.
        ASSERT_TRUE(BitBlt(db, 3, 2, w, h, db, 0, 0, SRCCOPY));
        GetBitmapBits(hb, LONG(out.size()), reinterpret_cast<LPSTR>(out.data()));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The top two rows and the left three columns receive nothing and keep their old
                // pixels.
                uint64_t want = (x >= 3 && y >= 2)
                                    ? RefIndex(before, w, h, f.planes, f.bitsPixel, x - 3, y - 2)
                                    : RefIndex(before, w, h, f.planes, f.bitsPixel, x, y);
                ASSERT_EQ(RefIndex(out, w, h, f.planes, f.bitsPixel, x, y), want) << x << "," << y;
            }
    }

    // 16 colours into one bit: light colours white, dark ones black.
    gditest::DisplayScope scope("ega");
    std::vector<uint8_t> bits(8, 0);
    for (int x = 0; x < 16; ++x)
        for (int p = 0; p < 4; ++p)
            if ((x >> p) & 1)
                bits[p * 2 + x / 8] |= uint8_t(0x80 >> (x % 8));
    HBITMAP colour = CreateBitmap(16, 1, 4, 1, reinterpret_cast<LPCSTR>(bits.data()));
    // Starts as zeros, so each set bit in the result comes from the transfer.
    HBITMAP mono = CreateBitmap(16, 1, 1, 1, nullptr);
    HDC dc = CreateCompatibleDC(0), dm = CreateCompatibleDC(0);
    SelectObject(dc, colour);
    SelectObject(dm, mono);
    ASSERT_TRUE(BitBlt(dm, 0, 0, 16, 1, dc, 0, 0, SRCCOPY));
    uint8_t out[2];
    GetBitmapBits(mono, 2, reinterpret_cast<LPSTR>(out));
    // Luminance 128 and up: light grey (7), dark grey (8), cyan (11),
    // yellow (14) and white (15).
    EXPECT_EQ(out[0], 0x01);
    EXPECT_EQ(out[1], 0x93);
}

// An image becomes a bitmap of the display's format and back.
TEST_F(GdiTest, ImagesBecomeBitmapsOfTheDisplaysFormat) {
    QImage image(20, 3, QImage::Format_ARGB32);
    // Includes values on both sides of the mono threshold: 0x808080 has grey 128 and turns white,
    // 0x7F7F7F has 127 and turns black. Pure green gives qGray 16 x 255 / 32 = 127, so it turns
    // black as well.
    const QRgb row0[] = {0xFF000000, 0xFFFFFFFF, 0xFF0000FF, 0xFFFF0000, 0xFF00FF00,
                         0xFFC0C0C0, 0xFF808080, 0xFF7F7F7F, 0xFF000080, 0xFFFFFF00};
    // Row 1 is a grey ramp that stays within a byte, as 19 x 13 = 247. Row 2 is fully transparent
    // on the left and about half transparent black on the right.
    for (int x = 0; x < 20; ++x) {
        image.setPixel(x, 0, row0[x % 10]);
        image.setPixel(x, 1, qRgb(x * 13, x * 13, x * 13));
        image.setPixel(x, 2, x < 10 ? 0x00000000 : 0x80000000);  // transparent over white
    }
    struct Case {
        const char* display;
        int planes, bitsPixel;
    } cases[] = {{"mono", 1, 1}, {"ega", 4, 1}, {"vga256", 1, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        gditest::DisplayScope scope(c.display);
        HBITMAP hbm = zplatform::BitmapFromImage(image);
        ASSERT_NE(hbm, 0);
        BITMAP bm{};
        ASSERT_EQ(GetObject(hbm, 14, reinterpret_cast<LPSTR>(&bm)), 14);
        EXPECT_EQ(bm.bmWidth, 20);
        EXPECT_EQ(bm.bmHeight, 3);
        EXPECT_EQ(bm.bmPlanes, c.planes);
        EXPECT_EQ(bm.bmBitsPixel, c.bitsPixel);
        // The size follows the record: 20 pixels in 3 rows take 12 bytes on mono, 4 x 3 x 4 = 48
        // on ega and 20 x 3 = 60 on vga256.
        std::vector<uint8_t> bits(size_t(bm.bmWidthBytes) * 3 * c.planes);
        GetBitmapBits(hbm, LONG(bits.size()), reinterpret_cast<LPSTR>(bits.data()));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 20; ++x) {
                QRgb px = image.pixel(x, y);
                if (qAlpha(px) != 255) {
                    int a = qAlpha(px);
                    // Blends over white, with 127 added to round to the nearest value. Alpha 128
                    // over black gives (255 x 127 + 127) / 255 = 127, just under the mono
                    // threshold, and alpha 0 gives 255. Reading red alone is enough because the
                    // pixels with alpha are black.
                    int v = (qRed(px) * a + 255 * (255 - a) + 127) / 255;
                    px = qRgb(v, v, v);
                }
                int grey = qGray(px);
                uint64_t want;
                if (std::string(c.display) == "mono") {
                    want = grey >= 128;
                } else if (std::string(c.display) == "vga256") {
                    want = unsigned(grey);
                } else {
                    // Searches for the palette colour with the smallest squared distance. A best
                    // of -1 means none has been tried yet, and the strict comparison lets the
                    // lowest index win a tie.
                    want = 0;
                    long best = -1;
                    for (unsigned i = 0; i < 16; ++i) {
                        QRgb p = gditest::kEgaColors[i];
                        long dr = qRed(px) - qRed(p), dg = qGreen(px) - qGreen(p),
                             db = qBlue(px) - qBlue(p);
                        long d = dr * dr + dg * dg + db * db;
                        if (best < 0 || d < best) {
                            best = d;
                            want = i;
                        }
                    }
                }
                ASSERT_EQ(RefIndex(bits, 20, 3, c.planes, c.bitsPixel, x, y), want)
                    << x << "," << y;
            }
        // Back to an image: the display's own colours come back exactly.
        QImage back;
        ASSERT_TRUE(zplatform::BitmapToImage(hbm, &back));
        ASSERT_EQ(back.size(), image.size());
        // The first conversion may lose colours, so the returned image is not compared with the
        // original. Converting it again must give the same indices.
        HBITMAP again = zplatform::BitmapFromImage(back);
        std::vector<uint8_t> bits2(bits.size());
        GetBitmapBits(again, LONG(bits2.size()), reinterpret_cast<LPSTR>(bits2.data()));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(RefIndex(bits2, 20, 3, c.planes, c.bitsPixel, x, y),
                          RefIndex(bits, 20, 3, c.planes, c.bitsPixel, x, y));
    }
    EXPECT_EQ(zplatform::BitmapFromImage(QImage()), 0);
    // 40000 is more than the 32767 that the record's signed 16-bit width can hold, so no bitmap is
    // made.
    QImage tooWide(40000, 1, QImage::Format_Mono);
    EXPECT_EQ(zplatform::BitmapFromImage(tooWide), 0);
    QImage wrongHandle;
    // An unknown handle is reported by the return value.
    EXPECT_FALSE(zplatform::BitmapToImage(4242, &wrongHandle));
}

}  // namespace
