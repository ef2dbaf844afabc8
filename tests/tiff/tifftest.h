// Helpers of the converter's tests: a scratch directory, CUT files made
// with the line codec, a disk that fills up at a chosen size, and TIFF
// files read back with libtiff.
#ifndef ZENDRY_TESTS_TIFF_TIFFTEST_H
#define ZENDRY_TESTS_TIFF_TIFFTEST_H

#include <cstdint>
#include <string>
#include <vector>

#include "cutfiles.h"
#include "scratchdir.h"

namespace tifftest {

// A fresh current directory, removed with everything in it afterwards.
using ScratchDir = ztest::ScratchDir;

// The CUT files, pictures and full disk of the shared test helpers.
using ztest::DiskLimit;
using ztest::Exists;
using ztest::MakeCut;
using ztest::MakePicture;
using ztest::ReadBytes;
using ztest::WriteBytes;

// A TIFF file as libtiff reads it. ok is false (and errors says why) when
// libtiff refuses the file or a row.
struct TiffImage {
    bool ok = false;
    std::string errors;
    // libtiff's warnings; it warns about the second zero byte that pads a
    // document name of even length, and reads the name up to the first.
    std::string warnings;
    uint32_t width = 0, height = 0;
    uint16_t bitsPerSample = 0, samplesPerPixel = 0, photometric = 0, compression = 0;
    uint16_t planar = 0, subfileType = 0, maxSample = 0;
    uint32_t rowsPerStrip = 0;
    float xResolution = 0, yResolution = 0;
    std::string documentName;
    std::vector<uint64_t> stripOffsets, stripByteCounts;
    // Each row's packed bytes as libtiff delivers them: (width + 7) / 8 bytes.
    std::vector<std::vector<uint8_t>> rows;
};
TiffImage ReadTiff(const std::string& name);

// The packed row libtiff should deliver for pixels under a mode ('A', 'B',
// 'C'): one bit per pixel, the first in the top bit, padded with 0 bits (or
// cut) to width pixels.
std::vector<uint8_t> ExpectedBits(const std::vector<uint8_t>& pixels, char mode, int width);

}  // namespace tifftest

#endif  // ZENDRY_TESTS_TIFF_TIFFTEST_H
