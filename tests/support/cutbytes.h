// The bytes of CUT files written by hand: little-endian words, and a file
// of a header and records given as they are stored. Header only, the
// standard library alone (target ztestscratch).
#ifndef ZENDRY_TESTS_SUPPORT_CUTBYTES_H
#define ZENDRY_TESTS_SUPPORT_CUTBYTES_H

#include <cstdint>
#include <string>
#include <vector>

namespace cutbytes {

// A 16-bit word, low byte first.
inline std::string Word(uint16_t w) {
    return std::string{static_cast<char>(w & 0xFF), static_cast<char>(w >> 8)};
}

// A CUT file: the header (width, height, a reserved 0), then each record
// after its byte count.
inline std::string CutOfRecords(int16_t width, int16_t height,
                                const std::vector<std::string>& records) {
    std::string file =
        Word(static_cast<uint16_t>(width)) + Word(static_cast<uint16_t>(height)) + Word(0);
    for (const std::string& r : records)
        file += Word(static_cast<uint16_t>(r.size())) + r;
    return file;
}

}  // namespace cutbytes

#endif
