// cuttool's PNG writer: a grey-level image of 1, 2, 4 or 8 bits a sample,
// row by row, in bands of rows that are filtered and compressed on several
// threads and written in order as one zlib stream, so the file is the same
// whatever the thread count and memory stays flat in the picture's height.
//
// The rows of a band are filtered one way for the whole band (unfiltered,
// by the left neighbour, or each row by its own choice among the five
// filters), the way that compresses the band best; and the band is
// compressed with zlib's matching of runs only or, where that does better,
// its fuller matching at the level, with the last 32 KiB of the band above
// as dictionary.
#ifndef ZENDRY_CUTTOOL_PNG_WRITER_H
#define ZENDRY_CUTTOOL_PNG_WRITER_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace cuttool {

constexpr int kPngLevelMax = 9;
constexpr int kPngLevelDefault = 4;

struct PngSettings {
    // 0: stored uncompressed, rows unfiltered; 1: runs only, rows
    // unfiltered; 2 to 8: each band's filters and matching chosen by a
    // sample of its rows, the fuller matching at zlib's level of that
    // number; 9: every way tried in full on every band, the smallest kept.
    int level = kPngLevelDefault;
    // The most threads that compress bands; 1 compresses them on the
    // calling thread.
    int threads = 1;
    // Bits a sample: 1, 2, 4 or 8. Below 8 every value put must be one the
    // depth holds exactly under PNG's scaling of samples to 0 to 255 (0 and
    // 255 at 1 bit; multiples of 85 at 2; multiples of 17 at 4): a row
    // holding another fails the image.
    int bitDepth = 8;
};

// Takes the file's bytes in order; false (with *error) stops the image.
using PngSink = std::function<bool(const uint8_t* data, size_t size, std::string* error)>;

class PngWriter {
  public:
    explicit PngWriter(PngSink sink);
    ~PngWriter();
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;

    // Writes the signature and the header of a width x height image (both
    // from 1). False with *error when memory is short or the sink fails.
    bool Begin(int width, int height, const PngSettings& settings, std::string* error);

    // The buffer the next row's width values (0 to 255) go into, valid until PutRow;
    // nullptr (with *error) once the image has failed.
    uint8_t* RowBuffer(std::string* error);
    // The row in RowBuffer is complete.
    bool PutRow(std::string* error);
    // RowBuffer, a copy of row, PutRow.
    bool WriteRow(const uint8_t* row, std::string* error);

    // Ends the image once every row has been put.
    bool Finish(std::string* error);

    // The rows of one band of a picture whose rows take `width` bytes (as
    // many as its pixels at 8 bits), and the threads that compress such a
    // picture of `height` rows given at most `threads`: 0 when it is too
    // small to gain from any, so its bands are compressed on the calling
    // thread.
    static int RowsPerBand(int width);
    static int WorkerThreads(int width, int height, int threads);

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace cuttool

#endif  // ZENDRY_CUTTOOL_PNG_WRITER_H
