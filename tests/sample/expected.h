// What the emulated display is expected to show and hold, written down
// apart from the platform: the palettes, the device-dependent packing of
// colour indices, and a check that an image shows the sample's pattern.
#ifndef ZENDRY_SAMPLE_EXPECTED_H
#define ZENDRY_SAMPLE_EXPECTED_H

#include <gtest/gtest.h>

#include <QImage>
#include <string>
#include <vector>

#include "sample.h"

namespace sampletest {

struct DisplayInfo {
    std::string name;  // "mono", "ega", "vga256"
    int planes, bitsPixel, colors;
};
// The display ZENDRY_DISPLAY names ("ega" when unset or unknown).
DisplayInfo DisplayNamed(const std::string& name);
// The emulated display chosen for this run.
DisplayInfo CurrentDisplay();

// The colour the display shows for a colour index.
QRgb PaletteColor(const DisplayInfo& d, int index);

// Bits in the device-dependent layout for a picture of colour indices
// (word-aligned rows, planes one after another, plane 0 the lowest bit).
std::vector<BYTE> PackIndices(const std::vector<std::vector<int>>& indices, int planes,
                              int bitsPixel);

// The pattern's expected bits for a display (from the sample's own packing).
std::vector<BYTE> PatternBits(const DisplayInfo& d);

// A picture another program might offer, with the colour index each of its
// pixels must become on the display: on one bit, greys and colours well
// away from the luminance threshold; on sixteen colours, each palette
// colour, some nudged a little off it; on 256 greys, grey levels. 19 pixels
// wide, so each plane's row is padded to a word, and 3 rows.
struct ForeignPicture {
    QImage image;
    std::vector<std::vector<int>> indices;
};
ForeignPicture MakeForeignPicture(const DisplayInfo& d);

// Checks that `image` shows the pattern at (x, y), in the display's colours.
::testing::AssertionResult ShowsPattern(const QImage& image, int x, int y, const DisplayInfo& d);

}  // namespace sampletest

#endif  // ZENDRY_SAMPLE_EXPECTED_H
