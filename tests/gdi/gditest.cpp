/*
 * Makes repeatable bitmap bits, reads single pixels back out of them and says which colour each
 * should show. PatternBits and RefIndex both size rows with RowBytes, so they agree on the layout,
 * and RefIndex's result feeds ExpectedColor. DisplayScope changes the environment of the whole
 * process, so overlapping scopes must end in reverse order.
 */
#include "gditest.h"

#include <cstdlib>

#include "gdi/surface.h"
#include "kernel/kernel.h"

namespace gditest {

const QRgb kEgaColors[16] = {
    0xFF000000, 0xFF000080, 0xFF008000, 0xFF008080, 0xFF800000, 0xFF800080, 0xFF808000, 0xFFC0C0C0,
    0xFF808080, 0xFF0000FF, 0xFF00FF00, 0xFF00FFFF, 0xFFFF0000, 0xFFFF00FF, 0xFFFFFF00, 0xFFFFFFFF,
};

DisplayScope::DisplayScope(const char* name) {
    const char* old = std::getenv("ZENDRY_DISPLAY");
    had_ = old != nullptr;
    // Copied before setenv, which may invalidate the pointer getenv returned.
    if (had_)
        saved_ = old;
    setenv("ZENDRY_DISPLAY", name, 1);
}

DisplayScope::~DisplayScope() {
    if (had_)
        setenv("ZENDRY_DISPLAY", saved_.c_str(), 1);
    else
        unsetenv("ZENDRY_DISPLAY");
}

void GdiTest::TearDown() {
    zplatform::ResetGdi();
    zplatform::ResetKernel();
}

int RowBytes(int width, int bitsPixel) {
    int bits = width * bitsPixel;
    // Rounds up to whole 16-bit words: 5 pixels of 4 bits are 20 bits, so 2 words, 4 bytes.
    int words = bits / 16 + (bits % 16 != 0 ? 1 : 0);
    return words * 2;
}

std::vector<uint8_t> PatternBits(int width, int height, int planes, int bitsPixel, uint32_t seed) {
    std::vector<uint8_t> bits(static_cast<size_t>(RowBytes(width, bitsPixel)) * height * planes);
    // The + 1 keeps seed 0 from giving state 0, which the xor shifts never leave.
    uint32_t s = seed * 2654435761u + 1;
    for (auto& b : bits) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        b = static_cast<uint8_t>(s >> 7);
    }
    return bits;
}

uint64_t RefIndex(const std::vector<uint8_t>& bits, int width, int height, int planes,
                  int bitsPixel, int x, int y) {
    (void)width;
    const int rowBytes = RowBytes(width, bitsPixel);
    uint64_t index = 0;
    for (int p = 0; p < planes; ++p) {
        const uint8_t* row = bits.data() + (static_cast<size_t>(p) * height + y) * rowBytes;
        unsigned v = 0;
        for (int k = 0; k < bitsPixel; ++k) {
            // The leftmost pixel sits in the highest bits: x = 3 at 4 bits reads bits 12 to 15,
            // the low half of byte 1.
            int bit = x * bitsPixel + k;
            v = (v << 1) | ((row[bit / 8] >> (7 - bit % 8)) & 1);
        }
        // Plane 0 supplies the lowest bits of the index.
        index |= uint64_t{v} << (p * bitsPixel);
    }
    return index;
}

QRgb ExpectedColor(const std::string& display, int planes, int bitsPixel, uint64_t index) {
    if ((planes == 1 && bitsPixel == 1) || display == "mono")
        return (index & 1) ? 0xFFFFFFFF : 0xFF000000;
    if (display == "vga256")
        return qRgb(int(index & 255), int(index & 255), int(index & 255));
    return kEgaColors[index & 15];
}

}  // namespace gditest
