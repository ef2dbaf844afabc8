// Shared pieces of the drawing services' tests: a reference reading of
// bitmap bits written independently of the platform's, the colours each
// emulated display must show, and a fixture that resets the platform.
#ifndef ZENDRY_TESTS_GDI_GDITEST_H
#define ZENDRY_TESTS_GDI_GDITEST_H

#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

#include "windows.h"
#include <gtest/gtest.h>

namespace gditest {

// Chooses the emulated display for as long as it lives.
class DisplayScope {
  public:
    explicit DisplayScope(const char* name);
    ~DisplayScope();

  private:
    std::string saved_;
    bool had_;
};

class GdiTest : public ::testing::Test {
  protected:
    void TearDown() override;
};

// Bytes in a row of one plane.
int RowBytes(int width, int bitsPixel);
// Deterministic pseudo-random bits for a bitmap of this shape.
std::vector<uint8_t> PatternBits(int width, int height, int planes, int bitsPixel, uint32_t seed);
// The colour index of pixel (x, y) read from bits laid out as the platform
// keeps them (planes one after another, rows word-aligned).
uint64_t RefIndex(const std::vector<uint8_t>& bits, int width, int height, int planes,
                  int bitsPixel, int x, int y);
// The colour a display ("ega", "mono", "vga256") shows for that index.
QRgb ExpectedColor(const std::string& display, int planes, int bitsPixel, uint64_t index);

extern const QRgb kEgaColors[16];

}  // namespace gditest

#endif  // ZENDRY_TESTS_GDI_GDITEST_H
