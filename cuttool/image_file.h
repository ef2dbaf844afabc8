// cuttool's image files, read and written row by row so that memory stays
// flat in the picture's height: PNG (read through libpng, written by our
// own writer over zlib), and the portable grey map (PGM; the other portable
// maps are read too).
#ifndef ZENDRY_CUTTOOL_IMAGE_FILE_H
#define ZENDRY_CUTTOOL_IMAGE_FILE_H

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "png_writer.h"

namespace cuttool {

enum class ImageFormat { Png, Pgm };

// Writes an 8-bit grey-level image, one row after the other, to a
// descriptor. Every call returns false with *error once a write failed.
class GreyImageWriter {
  public:
    GreyImageWriter();
    ~GreyImageWriter();
    GreyImageWriter(const GreyImageWriter&) = delete;
    GreyImageWriter& operator=(const GreyImageWriter&) = delete;

    // `png` says how a PNG is compressed.
    bool Begin(int fd, ImageFormat format, int width, int height, const PngSettings& png,
               std::string* error);
    // The buffer the next row's width values go into, valid until PutRow;
    // nullptr (with *error) once the image has failed.
    uint8_t* RowBuffer(std::string* error);
    // The row in RowBuffer is complete.
    bool PutRow(std::string* error);
    // Ends the image (every row must have been put).
    bool Finish(std::string* error);

  private:
    // Gathers bytes of the file, writing them out in large pieces.
    bool WriteBytes(const void* data, size_t size, std::string* error);
    bool WriteOut(const uint8_t* data, size_t size);
    bool Flush(std::string* error);
    bool Failed(std::string* error);

    ImageFormat format_ = ImageFormat::Pgm;
    int fd_ = -1;
    int width_ = 0;
    int writeError_ = 0;
    std::unique_ptr<PngWriter> png_;
    // Bytes gathered before they are written (the first filled_ of them); a
    // PGM row is put straight after them.
    std::vector<uint8_t> buffer_;
    size_t filled_ = 0;
};

// Writes a grey-level image of width x height to out (a name as cuttool
// takes names) in the given format, through an output file that never
// shows half-written under its name. nextRow(y, row, problem) gives row y's
// width values, the rows in order. Failed when nextRow fails (*error then
// says why, about the input) or the output cannot be written (*error says
// why, about out); out is then as it was. A PNG is compressed as png says.
enum class ImageWrite { Written, SourceFailed, OutputFailed };
using GreyRowSource = std::function<bool(int y, uint8_t* row, std::string* error)>;
ImageWrite WriteGreyImage(const std::string& out, ImageFormat format, int width, int height,
                          const GreyRowSource& nextRow, std::string* error,
                          const PngSettings& png = PngSettings());

// Reads an image, one row after the other, as the 8-bit values a CUT file
// stores: the palette indices of an indexed image (a one-bit image gives 0
// and 1), the grey levels of a grey one, the luminance of any other (its
// alpha ignored); 16-bit samples are rounded to 8 bits.
class ImageValueReader {
  public:
    ImageValueReader();
    ~ImageValueReader();
    ImageValueReader(const ImageValueReader&) = delete;
    ImageValueReader& operator=(const ImageValueReader&) = delete;

    // Opens a PNG or portable map (told by its first bytes) and reads its
    // header. False with *error ("not a PNG or PGM image", ...).
    bool Open(const std::string& hostPath, std::string* error);
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The next row's width values; false with *error when the file ends
    // early or is damaged.
    bool ReadRow(uint8_t* out, std::string* error);

    struct Png;

  private:
    bool OpenPnm(std::string* error);
    bool ReadPnmRow(uint8_t* out, std::string* error);
    bool ReadPnmNumber(long* value);

    FILE* file_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int row_ = 0;
    // Portable maps: the kind (1 to 6) and the largest sample.
    int pnmKind_ = 0;
    long maxValue_ = 255;
    std::unique_ptr<Png> png_;
    // The bytes of one row as the file stores them; a whole interlaced PNG.
    // Made at the first row, once the caller has seen the size.
    size_t rawBytes_ = 0;
    std::vector<uint8_t> raw_;
};

}  // namespace cuttool

#endif  // ZENDRY_CUTTOOL_IMAGE_FILE_H
