// What the emulated display is expected to show and hold.
#include "expected.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace sampletest {

namespace {

// The standard 16 colours: bit 0 blue, bit 1 green, bit 2 red, bit 3
// bright, 7 light grey, 8 dark grey.
constexpr QRgb kEgaColors[16] = {
    qRgb(0, 0, 0),       qRgb(0, 0, 128),   qRgb(0, 128, 0),   qRgb(0, 128, 128),
    qRgb(128, 0, 0),     qRgb(128, 0, 128), qRgb(128, 128, 0), qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(0, 0, 255),   qRgb(0, 255, 0),   qRgb(0, 255, 255),
    qRgb(255, 0, 0),     qRgb(255, 0, 255), qRgb(255, 255, 0), qRgb(255, 255, 255),
};

}  // namespace

// Any name but "mono" and "vga256", an empty or misspelt one included, gives the ega entry, whose
// name field then reads "ega" and not what was asked for. In each entry colors is 2 to the power
// planes * bitsPixel (4 planes of 1 bit give 16); a new entry must keep that, since packing uses
// the first two numbers and colour choice the third.
DisplayInfo DisplayNamed(const std::string& n) {
    if (n == "mono")
        return {"mono", 1, 1, 2};
    if (n == "vga256")
        return {"vga256", 1, 8, 256};
    return {"ega", 4, 1, 16};
}

DisplayInfo CurrentDisplay() {
    // getenv gives null for an unset variable, and a std::string must not be built from null,
    // hence the fallback.
    const char* name = getenv("ZENDRY_DISPLAY");
    return DisplayNamed(name ? name : "ega");
}

// The mask keeps an index above 15 inside the table, so 17 shows as colour 1. qRgb sets full
// alpha, which ShowsPattern counts on when it compares whole pixels.
QRgb PaletteColor(const DisplayInfo& d, int index) {
    if (d.colors == 2)
        return index ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    if (d.colors == 16)
        return kEgaColors[index & 15];
    return qRgb(index & 255, index & 255, index & 255);
}

std::vector<BYTE> PackIndices(const std::vector<std::vector<int>>& indices, int planes,
                              int bitsPixel) {
    int height = static_cast<int>(indices.size());
    // The width comes from the first row, so no other row may be shorter.
    int width = height ? static_cast<int>(indices[0].size()) : 0;
    // Rows round up to whole 16-bit words: 19 pixels of 1 bit take (19 + 15) / 16 * 2 = 4 bytes,
    // and of 8 bits 20 bytes.
    int rowBytes = (width * bitsPixel + 15) / 16 * 2;
    std::vector<BYTE> bits(static_cast<size_t>(rowBytes) * height * planes, 0);
    int mask = (1 << bitsPixel) - 1;
    for (int p = 0; p < planes; ++p)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Plane p takes the bits of the index from p * bitsPixel upwards: index 10 on four
                // 1-bit planes gives 0, 1, 0, 1.
                int v = (indices[y][x] >> (p * bitsPixel)) & mask;
                int bit = x * bitsPixel;
                size_t at = static_cast<size_t>(p) * rowBytes * height +
                            static_cast<size_t>(y) * rowBytes + bit / 8;
                // The leftmost pixel goes into the highest bits of its byte. Pixel 10 at 1 bit
                // lands in byte 1, shifted by 8 - 1 - 2 = 5. bitsPixel has to divide 8, or the
                // shift would turn negative.
                bits[at] = static_cast<BYTE>(bits[at] | (v << (8 - bitsPixel - bit % 8)));
            }
    return bits;
}

std::vector<BYTE> PatternBits(const DisplayInfo& d) {
    // FillPattern is given no length, so this size must equal what it writes: every row of every
    // plane.
    std::vector<BYTE> bits(static_cast<size_t>(RowBytes(PATTERN_WIDTH, d.bitsPixel)) *
                           PATTERN_HEIGHT * d.planes);
    FillPattern(reinterpret_cast<LPSTR>(bits.data()), d.planes, d.bitsPixel);
    return bits;
}

ForeignPicture MakeForeignPicture(const DisplayInfo& d) {
    const int width = 19, height = 3;
    ForeignPicture p{QImage(width, height, QImage::Format_RGB32),
                     std::vector<std::vector<int>>(height, std::vector<int>(width))};
    // One bit: the index each colour must give, whatever the exact
    // luminance weights.
    static const struct {
        QRgb color;
        int index;
    } kOneBit[] = {
        {qRgb(0, 0, 0), 0},       {qRgb(250, 250, 250), 1}, {qRgb(40, 40, 40), 0},
        {qRgb(220, 220, 220), 1}, {qRgb(255, 0, 0), 0},     {qRgb(255, 255, 0), 1},
        {qRgb(0, 0, 255), 0},     {qRgb(0, 255, 255), 1},   {qRgb(90, 90, 90), 0},
        {qRgb(255, 255, 255), 1},
    };
    const int oneBitCount = static_cast<int>(sizeof kOneBit / sizeof kOneBit[0]);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int index = 0;
            QRgb color = 0;
            if (d.colors == 2) {
                // Each row starts three entries further on, so the rows differ, and 19 pixels are
                // enough to run through the whole table.
                int k = (x + 3 * y) % oneBitCount;
                color = kOneBit[k].color;
                index = kOneBit[k].index;
            } else if (d.colors == 16) {
                index = (x + 7 * y) % 16;
                QRgb c = PaletteColor(d, index);
                // The red part moves by 9 towards the middle of the range, 255 to 246 and 0 to 9,
                // which leaves the original colour the nearest one in the palette. Every third
                // column stays exact.
                int nudge = (x % 3 == 0) ? 0 : (qRed(c) > 128 ? -9 : 9);
                color = qRgb(std::clamp(qRed(c) + nudge, 0, 255), qGreen(c), qBlue(c));
            } else {
                index = (x * 13 + y * 71) % 256;
                color = qRgb(index, index, index);
            }
            p.image.setPixel(x, y, color);
            p.indices[y][x] = index;
        }
    return p;
}

::testing::AssertionResult ShowsPattern(const QImage& image, int x0, int y0, const DisplayInfo& d) {
    if (image.isNull())
        return ::testing::AssertionFailure() << "no image";
    if (image.width() < x0 + PATTERN_WIDTH || image.height() < y0 + PATTERN_HEIGHT)
        return ::testing::AssertionFailure()
               << "image " << image.width() << "x" << image.height() << " too small";
    int wrong = 0;
    std::string first;
    for (int y = 0; y < PATTERN_HEIGHT; ++y)
        for (int x = 0; x < PATTERN_WIDTH; ++x) {
            QRgb want = PaletteColor(d, PatternIndex(x, y, d.colors));
            // The alpha byte of a screenshot is forced to full, so that only the colours are
            // compared.
            QRgb got = image.pixel(x0 + x, y0 + y) | 0xFF000000u;
            if (got != want) {
                // All differences are counted but only the first is described; its coordinates are
                // relative to the pattern, not to the image.
                if (wrong++ == 0) {
                    char buf[128];
                    snprintf(buf, sizeof buf, "(%d,%d): got #%06x, want #%06x", x, y,
                             got & 0xFFFFFF, want & 0xFFFFFF);
                    first = buf;
                }
            }
        }
    if (wrong)
        return ::testing::AssertionFailure() << wrong << " pixels differ, first " << first;
    return ::testing::AssertionSuccess();
}

}  // namespace sampletest
