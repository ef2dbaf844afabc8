// cuttool's image files, read and written row by row so that memory stays
// flat in the picture's height: PNG (read through libpng, written by our
// own writer over zlib), and the portable grey map (PGM; the other portable
// maps, PBM and PPM, are read too).
#ifndef ZENDRY_CUTTOOL_IMAGE_FILE_H
#define ZENDRY_CUTTOOL_IMAGE_FILE_H

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hostfiles.h"
#include "png_writer.h"

namespace cuttool {

enum class ImageFormat { Png, Pgm };

// Writes a grey-level image (a PGM of 8 bits a sample, a PNG of the depth
// its settings give), one row after the other, to a descriptor. Every call
// returns false with *error once a write failed.
class GreyImageWriter {
  public:
    GreyImageWriter();
    ~GreyImageWriter();
    GreyImageWriter(const GreyImageWriter&) = delete;
    GreyImageWriter& operator=(const GreyImageWriter&) = delete;

    // `png` says how a PNG is compressed. newFile: fd writes a new file
    // that is committed after Finish (the disk's room is then asked for
    // ahead of the writes, and what is left beyond the end given back by
    // Finish).
    bool Begin(int fd, bool newFile, ImageFormat format, int width, int height,
               const PngSettings& png, std::string* error);
    // The buffer the next row's width values go into, valid until PutRow;
    // nullptr (with *error) once the image has failed.
    uint8_t* RowBuffer(std::string* error);
    // The row in RowBuffer is complete.
    bool PutRow(std::string* error);
    // Ends the image (every row must have been put).
    bool Finish(std::string* error);
    // Adds bytes to the file, gathered and written out in large pieces.
    bool WriteBytes(const void* data, size_t size, std::string* error);

  private:
    bool WriteOut(const uint8_t* data, size_t size);
    // Writes out what is gathered.
    bool Flush(std::string* error);
    // The gathered bytes that reach the next piece's end, and the write of
    // those (the rest moved to the front).
    size_t ChunkEnd() const;
    void WriteChunk();
    bool Failed(std::string* error);

    ImageFormat format_ = ImageFormat::Pgm;
    int fd_ = -1;
    int width_ = 0;
    int writeError_ = 0;
    std::unique_ptr<PngWriter> png_;
    // Bytes gathered before they are written (the first filled_ of them),
    // the first of them offset_ bytes into the file; a PGM row is put
    // straight after them.
    std::vector<uint8_t> buffer_;
    size_t filled_ = 0;
    unsigned long long offset_ = 0;
    zplatform::RoomAhead room_;
};

// What the values of a grey image need of a PNG's grey depth: the smallest
// depth that holds every value added exactly under PNG's scaling of samples
// to 0 to 255 (values all 0 or 255: 1 bit; all multiples of 85: 2 bits; all
// multiples of 17: 4 bits; any others: 8).
class GreyDepthNeeds {
    // Each value's needs: bit 0 when 1 bit cannot hold it, bit 1 when 2
    // bits cannot, bit 2 when 4 bits cannot.
    static constexpr std::array<uint8_t, 256> kNeeds = [] {
        std::array<uint8_t, 256> needs{};
        for (int v = 0; v < 256; v++)
            needs[static_cast<size_t>(v)] = static_cast<uint8_t>(
                (v % 255 != 0 ? 1 : 0) | (v % 85 != 0 ? 2 : 0) | (v % 17 != 0 ? 4 : 0));
        return needs;
    }();

  public:
    void Add(uint8_t value) { needs_ |= kNeeds[value]; }
    void Add(const uint8_t* values, size_t count) {
        uint8_t needs = needs_;
        for (size_t i = 0; i < count; i++)
            needs |= kNeeds[values[i]];
        needs_ = needs;
    }
    int Depth() const;

  private:
    uint8_t needs_ = 0;
};

// Writes a grey-level image of width x height to out (a name as cuttool
// takes names) in the given format, through an output file that never
// shows half-written under its name. nextRow(y, row, problem) gives row y's
// width values, the rows in order. Failed when nextRow fails (*error then
// says why, about the input) or the output cannot be written (*error says
// why, about out); out is then as it was. A PNG is compressed as png says.
//
// A PGM's rows may instead come from writeRows(put, error), which hands
// every row's width values to put(bytes, size, error) (false, with *error,
// once the output has failed), many rows at a time, and gives what the row
// loop would have.
enum class ImageWrite { Written, SourceFailed, OutputFailed };
using GreyRowSource = std::function<bool(int y, uint8_t* row, std::string* error)>;
using GreyBytesSink = std::function<bool(const uint8_t* bytes, size_t size, std::string* error)>;
using GreyRowsWriter = std::function<ImageWrite(const GreyBytesSink& put, std::string* error)>;
ImageWrite WriteGreyImage(const std::string& out, ImageFormat format, int width, int height,
                          const GreyRowSource& nextRow, std::string* error,
                          const PngSettings& png = PngSettings(),
                          const GreyRowsWriter& writeRows = nullptr);

// How an image's samples become the 8-bit values a CUT file stores.
enum class ImageValues {
    // As the format defines them: black 0 and white 255 whatever the depth
    // (a PBM's 1 is black; a grey sample of 0 to its maximum is scaled to 0
    // to 255, rounded), a colour (of a palette too) its ITU-R BT.601 luma
    // (0.299 R + 0.587 G + 0.114 B, rounded), the alpha ignored.
    Scaled,
    // Each pixel's one sample of at most 8 bits as the file holds it: a
    // palette index, a grey sample unscaled, a PBM's bit. An image with
    // 16-bit samples or colour samples is refused.
    Raw,
};

// Reads an image, one row after the other, as the 8-bit values a CUT file
// stores: PNG of every colour type and depth, and the portable maps (PBM,
// PGM and PPM, plain or raw).
class ImageValueReader {
  public:
    ImageValueReader();
    ~ImageValueReader();
    ImageValueReader(const ImageValueReader&) = delete;
    ImageValueReader& operator=(const ImageValueReader&) = delete;

    // Opens a PNG or portable map (told by its first bytes) and reads its
    // header. False with *error ("cannot read the image (...)", or why
    // its samples have no raw value).
    bool Open(const std::string& hostPath, std::string* error,
              ImageValues values = ImageValues::Scaled);
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The next row's width values; false with *error when the file ends
    // early or is damaged.
    bool ReadRow(uint8_t* out, std::string* error);

    struct Png;

  private:
    bool OpenPng(std::string* error);
    bool OpenPnm(std::string* error);
    // Sets how samples become values once the kind of image is known: the
    // table of one-sample pixels of at most 8 bits (from `palette` when
    // there is one), or nothing where each value is worked out. False
    // with *error when the values are raw and the samples have none.
    bool ChooseValues(bool colour, const uint8_t* palette, int paletteSize, std::string* error);
    bool ReadPnmRow(uint8_t* out, std::string* error);
    bool ReadPnmNumber(long* value);

    FILE* file_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int row_ = 0;
    ImageValues values_ = ImageValues::Scaled;
    // Portable maps: the kind (1 to 6). Every kind: the largest sample.
    int pnmKind_ = 0;
    long maxValue_ = 255;
    // The value of each sample of a one-sample pixel of at most 8 bits;
    // empty where the values are worked out (16-bit and colour samples).
    std::vector<uint8_t> table_;
    std::unique_ptr<Png> png_;
    // The bytes of one row as the file stores them; a whole interlaced PNG.
    // Made at the first row, once the caller has seen the size.
    size_t rawBytes_ = 0;
    std::vector<uint8_t> raw_;
};

}  // namespace cuttool

#endif  // ZENDRY_CUTTOOL_IMAGE_FILE_H
