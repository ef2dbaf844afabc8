// Compressed TIFF files: the converter's rows, as ConvertFile packs them,
// handed in order to libtiff, which writes them compressed through the
// converter's own target handle. So the file is written beside its name and
// takes it only when whole, and every failure is the converter's.
#ifndef ZENDRY_CUTTOOL_COMPRESSED_TIFF_H
#define ZENDRY_CUTTOOL_COMPRESSED_TIFF_H

#include <string>

namespace cuttool {

enum class TiffCompression { kNone, kG4, kLzw, kDeflate, kPackBits };

// The compression a --compression value names (none, g4, lzw, deflate,
// packbits; any case); false for any other.
bool ParseTiffCompression(const std::string& name, TiffCompression* compression);

// Makes ConvertFile write its files under compression from now on, the
// strips of a large picture encoded on up to `threads` threads (the file is
// the same on any number): kNone gives back the converter's own writer,
// byte for byte its file. False, with *error, when libtiff cannot be loaded
// for a compression of its own.
bool UseTiffCompression(TiffCompression compression, int threads, std::string* error);

// After a conversion that failed: forgets what libtiff held of the file
// (nothing more is written to it). When a write fell short (a full disk),
// returns "" with *failedWriteErrno the errno it left; otherwise what
// libtiff said of the failure ("" when it said nothing), *failedWriteErrno 0.
std::string AbandonCompressedTiff(int* failedWriteErrno);

}  // namespace cuttool

#endif  // ZENDRY_CUTTOOL_COMPRESSED_TIFF_H
