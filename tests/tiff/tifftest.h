// Helpers of the converter's tests: a scratch directory, CUT files made
// with the line codec, a disk that fills up at a chosen size, and TIFF
// files read back with libtiff.
#ifndef ZENDRY_TESTS_TIFF_TIFFTEST_H
#define ZENDRY_TESTS_TIFF_TIFFTEST_H

#include <cstdint>
#include <string>
#include <vector>

#include "scratchdir.h"

namespace tifftest {

// A fresh current directory, removed with everything in it afterwards.
using ScratchDir = ztest::ScratchDir;

std::vector<uint8_t> ReadBytes(const std::string& name);
void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes);
bool Exists(const std::string& name);

// A CUT file: the header words, then one record per row made by
// EncodeCutLine with capacity 2560.
std::vector<uint8_t> MakeCut(int16_t width, int16_t height,
                             const std::vector<std::vector<uint8_t>>& rows);
// A picture of height rows of width pixels, deterministic in seed, with runs
// and literals mixed.
std::vector<std::vector<uint8_t>> MakePicture(int width, int height, unsigned seed);

// While it lives, no file of this process can grow beyond `bytes`: a write
// that would cross the limit is cut short there, as on a full disk.
class DiskLimit {
  public:
    explicit DiskLimit(long bytes);
    ~DiskLimit();

  private:
    long previousSoft_;
    void* previousHandler_;
};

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
