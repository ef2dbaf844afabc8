// An output file checked pixel for pixel against the CUT file it was made
// from, read back by a reader that is not ours: a TIFF through libtiff, a
// PNG through libpng.
#ifndef ZENDRY_CUTTOOL_VERIFY_H
#define ZENDRY_CUTTOOL_VERIFY_H

#include <cstdint>
#include <string>

namespace cuttool {

struct Verification {
    bool matches = false;        // every pixel is the source's
    bool sourceAtFault = false;  // the source could not be read: the output is not judged
    std::string problem;         // why not, "" when it matches
    long width = -1;             // the source's size, -1 while unknown
    long height = -1;
};

// Reads output (a TIFF or a PNG, told by its first bytes; names as cuttool
// takes them) and compares each pixel with the rows of the CUT file source
// as the programs decode them, a row's pixels past its own end being 0: a
// TIFF is compared under the conversion mode `mode` (IDM_MODEA, IDM_MODEB
// or IDM_MODEC) as the converter maps values to bits, its size and white
// being what its own tags say; a PNG's grey values (scaled to 0 to 255 as
// the format defines) must be the source's values. A mismatch names the
// first pixel that differs and how many do.
Verification VerifyOutput(const std::string& source, const std::string& output, int16_t mode);

}  // namespace cuttool

#endif  // ZENDRY_CUTTOOL_VERIFY_H
