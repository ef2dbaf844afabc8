// PNG and the portable maps, row by row: PNG read through libpng.
#include "image_file.h"

#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <new>

#include "output_file.h"

namespace cuttool {
namespace {

// Gathered output is written in pieces that end where the file's bytes
// reach a multiple of this size: a file system writes whole aligned blocks
// of its cache about twice as fast as pieces that end inside them.
constexpr size_t kWriteChunk = 256 * 1024;

// A grey sample of 0 to maxValue as a grey level of 0 to 255, rounded (a
// sample above the maximum, which only a damaged file holds, is white).
uint8_t Grey(unsigned long v, unsigned long maxValue) {
    // Without this limit the quotient could pass 255 and wrap round in the cast to uint8_t.
    if (v > maxValue)
        v = maxValue;
    // Adding maxValue before dividing by twice maxValue rounds to the nearest level: 1 of 2 gives
    // (510 + 2) / 4 = 128, for an exact 127.5. maxValue must be at least 1.
    return static_cast<uint8_t>((2 * 255 * static_cast<uint64_t>(v) + maxValue) / (2 * maxValue));
}

// The ITU-R BT.601 luma of a colour whose samples go from 0 to maxValue,
// 0.299 R + 0.587 G + 0.114 B, as a grey level of 0 to 255, rounded.
uint8_t Luma(unsigned long r, unsigned long g, unsigned long b, unsigned long maxValue) {
    r = r > maxValue ? maxValue : r;
    g = g > maxValue ? maxValue : g;
    b = b > maxValue ? maxValue : b;
    // The weights add up to 1000, so equal samples at the maximum give exactly 255. Working in
    // thousandths keeps everything in integers, with a single rounding at the end.
    const uint64_t thousandths = 299 * static_cast<uint64_t>(r) + 587 * static_cast<uint64_t>(g) +
                                 114 * static_cast<uint64_t>(b);
    // Pure red at 255 has 76245 thousandths: (510 * 76245 + 255000) / 510000 gives 76, for an
    // exact 76.245.
    return static_cast<uint8_t>((2 * 255 * thousandths + 1000 * static_cast<uint64_t>(maxValue)) /
                                (2000 * static_cast<uint64_t>(maxValue)));
}

// libpng reports errors by a long jump back into the call that began the
// work; the message is kept for the error text.
struct PngErrors {
    char message[160] = "";
};

// libpng requires that its error handler does not return. The message is copied first, cut to 159
// characters, and the jump lands at the setjmp of the method now working.
void PngError(png_structp png, png_const_charp message) {
    auto* errors = static_cast<PngErrors*>(png_get_error_ptr(png));
    if (errors != nullptr) {
        std::strncpy(errors->message, message ? message : "", sizeof(errors->message) - 1);
        errors->message[sizeof(errors->message) - 1] = '\0';
    }
    png_longjmp(png, 1);
}

// A warning leaves the image readable, so it is dropped and the reading goes on.
void PngWarning(png_structp, png_const_charp) {}

// "cannot read the image (the reason libpng gave)".
std::string PngProblem(const char* doing, const PngErrors& errors) {
    return std::string("cannot ") + doing + " the image (" + errors.message + ")";
}

}  // namespace

// ---- writing ------------------------------------------------------------

int GreyDepthNeeds::Depth() const {
    // The highest need wins: with bits 1 and 2 both set the depth is 4, and with none set it is 1.
    return needs_ & 4 ? 8 : needs_ & 2 ? 4 : needs_ & 1 ? 2 : 1;
}

GreyImageWriter::GreyImageWriter() = default;
GreyImageWriter::~GreyImageWriter() = default;

// The first write error stays in writeError_ until the next Begin, so every later step reports
// that same cause and writes nothing more.
bool GreyImageWriter::Failed(std::string* error) {
    if (writeError_ == 0)
        return false;
    *error = WriteErrorText(writeError_);
    return true;
}

// Writes the whole range or records why it could not. A short write continues from done, an
// interrupted one is tried again, and a write of 0 bytes counts as a full disk, as the loop would
// otherwise never end. The callers move offset_ on, not this method, since room_ needs the
// position where the range begins.
bool GreyImageWriter::WriteOut(const uint8_t* data, size_t size) {
    size_t done = 0;
    if (writeError_ == 0)
        room_.Before(fd_, static_cast<long long>(offset_), size);
    while (writeError_ == 0 && done < size) {
        ssize_t put = ::write(fd_, data + done, size - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            writeError_ = errno;
        else if (put == 0)
            writeError_ = ENOSPC;
        else
            done += static_cast<size_t>(put);
    }
    return writeError_ == 0;
}

// Writes out what is gathered, even if it ends inside a block, so it belongs at the end of the
// file.
bool GreyImageWriter::Flush(std::string* error) {
    WriteOut(buffer_.data(), filled_);
    offset_ += filled_;
    filled_ = 0;
    return !Failed(error);
}

// How many gathered bytes reach the next multiple of kWriteChunk, counted from offset_, the file
// position of the buffer's first byte. With offset_ at 1000 it is 261144; at an exact multiple it
// is a whole 262144, never 0.
size_t GreyImageWriter::ChunkEnd() const {
    return kWriteChunk - static_cast<size_t>(offset_ % kWriteChunk);
}

// Needs at least ChunkEnd() bytes gathered, or the subtraction from filled_ would wrap. With
// offset_ at 0 and 262200 bytes gathered, 262144 are written and the other 56 move to the front.
// ChunkEnd() is taken once, before offset_ changes.
void GreyImageWriter::WriteChunk() {
    const size_t end = ChunkEnd();
    WriteOut(buffer_.data(), end);
    offset_ += end;
    filled_ -= end;
    std::memmove(buffer_.data(), buffer_.data() + end, filled_);
}

bool GreyImageWriter::WriteBytes(const void* data, size_t size, std::string* error) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0 && writeError_ == 0) {
        const size_t room = ChunkEnd() - filled_;
        // The direct write also ends on a multiple of kWriteChunk. With offset_ at 1000 and 600000
        // bytes given, room is 261144 and one more whole piece fits, so 523288 bytes go out,
        // offset_ becomes 524288 and the last 76712 are gathered. This needs an empty buffer, or
        // the bytes would overtake those gathered earlier.
        if (filled_ == 0 && size >= room) {
            // Whole pieces go out straight from the caller's bytes.
            const size_t direct = room + (size - room) / kWriteChunk * kWriteChunk;
            WriteOut(bytes, direct);
            offset_ += direct;
            bytes += direct;
            size -= direct;
            continue;
        }
        const size_t n = std::min(size, room);
        std::memcpy(buffer_.data() + filled_, bytes, n);
        filled_ += n;
        bytes += n;
        size -= n;
        if (filled_ == ChunkEnd())
            WriteChunk();
    }
    return !Failed(error);
}

bool GreyImageWriter::Begin(int fd, bool newFile, ImageFormat format, int width, int height,
                            const PngSettings& png, std::string* error) {
    fd_ = fd;
    room_ = zplatform::RoomAhead(newFile);
    format_ = format;
    width_ = width;
    writeError_ = 0;
    // Room for a piece and a row put after its end.
    buffer_.resize(kWriteChunk + static_cast<size_t>(std::max(width, 0)));
    filled_ = 0;
    // The descriptor may already stand past the start of its file, and the pieces must line up
    // with the file's own positions. Where lseek fails, as on a pipe, counting starts from 0.
    const off_t at = lseek(fd, 0, SEEK_CUR);
    offset_ = at > 0 ? static_cast<unsigned long long>(at) : 0;
    if (format == ImageFormat::Pgm) {
        // The header is gathered like any other bytes, so the first row follows it in the buffer:
        // for 640 by 480 it takes 15 bytes.
        const std::string header =
            "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
        return WriteBytes(header.data(), header.size(), error);
    }
    // The PNG's bytes come back through WriteBytes and share its buffer and its error. The lambda
    // holds this, so the writer must stay where it is while png_ lives.
    png_ = std::make_unique<PngWriter>([this](const uint8_t* data, size_t size, std::string* e) {
        return WriteBytes(data, size, e);
    });
    return png_->Begin(width, height, png, error);
}

// Gives the place to fill with the next row. Nothing is counted yet: the row becomes part of the
// image only with PutRow, and the pointer must not be used after that.
uint8_t* GreyImageWriter::RowBuffer(std::string* error) {
    if (Failed(error))
        return nullptr;
    if (format_ == ImageFormat::Pgm)
        return buffer_.data() + filled_;  // straight into the gathered bytes
    return png_->RowBuffer(error);
}

bool GreyImageWriter::PutRow(std::string* error) {
    if (Failed(error))
        return false;
    if (format_ == ImageFormat::Pgm) {
        // The caller has already put the row's width_ bytes at this place, so only the count
        // moves. A row may run past the piece's end; WriteChunk carries the rest over.
        filled_ += static_cast<size_t>(width_);
        if (filled_ >= ChunkEnd())
            WriteChunk();
        return !Failed(error);
    }
    return png_->PutRow(error);
}

// The order matters: the PNG's last bytes still pass through WriteBytes, so png_ finishes before
// the Flush, and room_ gives back only after the last write.
bool GreyImageWriter::Finish(std::string* error) {
    if (Failed(error))
        return false;
    if (format_ == ImageFormat::Png && !png_->Finish(error))
        return false;
    if (!Flush(error))
        return false;
    room_.GiveBack(fd_);
    return true;
}

// Pulls the rows from the source into the output and tells which side failed. Every failure after
// the output has begun ends in Abort, and Commit comes only after a complete image.
ImageWrite WriteGreyImage(const std::string& out, ImageFormat format, int width, int height,
                          const GreyRowSource& nextRow, std::string* error, const PngSettings& png,
                          const GreyRowsWriter& writeRows) {
    OutputFile output;
    if (!output.Begin(out, error))
        return ImageWrite::OutputFailed;
    GreyImageWriter writer;
    if (!writer.Begin(output.Descriptor(), output.NewFile(), format, width, height, png, error)) {
        output.Abort();
        return ImageWrite::OutputFailed;
    }
    // The source pushes all the rows itself, in order, as bytes of a PGM. Nothing here counts
    // them, so it must hand over exactly width times height bytes before it returns Written.
    if (format == ImageFormat::Pgm && writeRows) {
        const ImageWrite rows =
            writeRows([&writer](const uint8_t* bytes, size_t size,
                                std::string* e) { return writer.WriteBytes(bytes, size, e); },
                      error);
        if (rows != ImageWrite::Written) {
            output.Abort();
            return rows;
        }
        height = 0;  // every row is written
    }
    for (int y = 0; y < height; y++) {
        uint8_t* row = writer.RowBuffer(error);
        if (row == nullptr) {
            output.Abort();
            return ImageWrite::OutputFailed;
        }
        // The source writes straight into the writer's own row, so it must fill all width bytes
        // and not keep the pointer.
        if (!nextRow(y, row, error)) {
            output.Abort();
            return ImageWrite::SourceFailed;
        }
        if (!writer.PutRow(error)) {
            output.Abort();
            return ImageWrite::OutputFailed;
        }
    }
    // Commit is tried only if Finish succeeded, so an image whose last bytes failed to go out is
    // not committed.
    if (!writer.Finish(error) || !output.Commit(error)) {
        output.Abort();
        return ImageWrite::OutputFailed;
    }
    return ImageWrite::Written;
}

// ---- reading ------------------------------------------------------------

struct ImageValueReader::Png {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngErrors errors;
    int colorType = 0;
    int bitDepth = 8;
    bool interlaced = false;
    size_t rowBytes = 0;
    // Each pointer leads into the reader's raw_, which must therefore keep its storage as long as
    // these are used.
    std::vector<png_bytep> rows;  // an interlaced image, read whole
    // The info struct may be missing when its creation failed after the read struct's succeeded.
    ~Png() {
        if (png != nullptr)
            png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    }
};

// This and the destructor stand after the definition of Png, because png_ owns one and needs the
// complete type to destroy it.
ImageValueReader::ImageValueReader() = default;

ImageValueReader::~ImageValueReader() {
    // The libpng state refers to file_, so it goes before the file is closed.
    png_.reset();
    if (file_ != nullptr)
        std::fclose(file_);
}

bool ImageValueReader::Open(const std::string& hostPath, std::string* error, ImageValues values) {
    values_ = values;
    file_ = std::fopen(hostPath.c_str(), "rb");
    if (file_ == nullptr) {
        *error = std::string("cannot read the image (") + std::strerror(errno) + ")";
        return false;
    }
    // The first two bytes tell a portable map; a PNG has eight of its own.
    // Nothing is read twice, so a pipe works as well as a file.
    unsigned char magic[8] = {};
    // Only two bytes are taken at first: in a portable map the header's numbers may begin with the
    // third, and a pipe cannot go back.
    size_t got = std::fread(magic, 1, 2, file_);
    if (got == 2 && magic[0] == 'P' && magic[1] >= '1' && magic[1] <= '6') {
        pnmKind_ = magic[1] - '0';
        return OpenPnm(error);
    }
    if (got == 2)
        got += std::fread(magic + 2, 1, 6, file_);
    if (got < 8 || png_sig_cmp(magic, 0, 8) != 0) {
        *error = "cannot read the image (not a PNG image or a portable map)";
        return false;
    }
    return OpenPng(error);
}

// Sets up how samples become values; maxValue_ must be set before the call. Afterwards a filled
// table_ means one sample of at most 8 bits a pixel, looked up directly, while an empty one tells
// the row readers to compute each pixel. A palette is not passed as colour, so --raw accepts it
// and keeps the indices.
bool ImageValueReader::ChooseValues(bool colour, const uint8_t* palette, int paletteSize,
                                    std::string* error) {
    const bool raw = values_ == ImageValues::Raw;
    if (raw && colour) {
        *error =
            "--raw keeps one sample a pixel: this image is in colour (without --raw its "
            "luma is taken)";
        return false;
    }
    if (raw && maxValue_ > 255) {
        *error = "--raw keeps samples of at most 8 bits: this image's go to " +
                 std::to_string(maxValue_) + " (without --raw they are scaled to 0 to 255)";
        return false;
    }
    table_.clear();
    if (palette != nullptr) {
        // All 256 entries exist whatever the palette's size, so any index byte stays in bounds;
        // without --raw, one past the palette's end gives 0.
        table_.assign(256, 0);
        for (int i = 0; i < 256; i++) {
            if (raw)
                table_[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
            else if (i < paletteSize)
                table_[static_cast<size_t>(i)] =
                    Luma(palette[3 * i], palette[3 * i + 1], palette[3 * i + 2], 255);
        }
    } else if (!colour && maxValue_ <= 255) {
        // For a two-bit grey image, whose maximum is 3, the entries 0 to 3 become 0, 85, 170 and
        // 255, and all above them 255. With --raw each entry is its own index.
        table_.resize(256);
        for (unsigned v = 0; v < 256; v++)
            table_[v] =
                raw ? static_cast<uint8_t>(v) : Grey(v, static_cast<unsigned long>(maxValue_));
    }
    return true;
}

bool ImageValueReader::OpenPng(std::string* error) {
    png_ = std::make_unique<Png>();
    png_->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &png_->errors, PngError, PngWarning);
    if (png_->png != nullptr)
        png_->info = png_create_info_struct(png_->png);
    if (png_->png == nullptr || png_->info == nullptr) {
        *error = "cannot read the image (out of memory)";
        return false;
    }
    png_structp png = png_->png;
    png_infop info = png_->info;
    // An error in a libpng call below comes back here as a second return from setjmp, with the
    // message already in png_->errors.
    if (setjmp(png_jmpbuf(png))) {
        *error = PngProblem("read", png_->errors);
        return false;
    }
    png_init_io(png, file_);
    // Open has consumed the eight signature bytes, and libpng would otherwise look for them where
    // the first chunk begins.
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    width_ = static_cast<int>(png_get_image_width(png, info));
    height_ = static_cast<int>(png_get_image_height(png, info));
    png_->colorType = png_get_color_type(png, info);
    png_->bitDepth = png_get_bit_depth(png, info);
    png_->interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    // Samples below 8 bits become one byte each, unscaled: the table
    // scales them.
    if (png_->bitDepth < 8)
        png_set_packing(png);
    if (png_->interlaced)
        png_set_interlace_handling(png);
    // The row size must be asked after this call, as it then reflects the unpacking: a 10-pixel
    // row at 4 bits takes 10 bytes instead of 5.
    png_read_update_info(png, info);
    png_->rowBytes = png_get_rowbytes(png, info);
    // raw_ holds one row, or the whole image when it is interlaced. ReadRow allocates it, where a
    // lack of memory can be reported.
    rawBytes_ = png_->interlaced ? png_->rowBytes * static_cast<size_t>(height_) : png_->rowBytes;

    maxValue_ = (1L << png_->bitDepth) - 1;
    if (png_->colorType == PNG_COLOR_TYPE_PALETTE) {
        png_colorp entries = nullptr;
        int count = 0;
        png_get_PLTE(png, info, &entries, &count);
        uint8_t palette[3 * 256] = {};
        for (int i = 0; i < count && i < 256; i++) {
            palette[3 * i] = entries[i].red;
            palette[3 * i + 1] = entries[i].green;
            palette[3 * i + 2] = entries[i].blue;
        }
        return ChooseValues(false, palette, count, error);
    }
    const bool colour = (png_->colorType & PNG_COLOR_MASK_COLOR) != 0;
    return ChooseValues(colour, nullptr, 0, error);
}

// Gives the rows strictly from top to bottom, one a call, and out must have room for width_ bytes.
// row_ moves on only after a success.
bool ImageValueReader::ReadRow(uint8_t* out, std::string* error) {
    if (row_ >= height_) {
        *error = "cannot read the image (no rows left)";
        return false;
    }
    if (raw_.size() != rawBytes_) {
        try {
            raw_.assign(rawBytes_, 0);
        } catch (const std::bad_alloc&) {
            *error = "cannot read the image (not enough memory for its rows)";
            return false;
        }
    }
    if (png_ == nullptr) {
        if (!ReadPnmRow(out, error))
            return false;
        ++row_;
        return true;
    }
    Png& p = *png_;
    png_structp png = p.png;
    const uint8_t* line = raw_.data();
    // The setjmp must be made again in each call: the one in OpenPng belongs to a call that has
    // returned, and jumping into it would be undefined.
    if (setjmp(png_jmpbuf(png))) {
        *error = PngProblem("read", p.errors);
        return false;
    }
    if (p.interlaced) {
        // The passes of an interlaced image cover every row: it is read
        // whole the first time.
        if (p.rows.empty()) {
            p.rows.resize(static_cast<size_t>(height_));
            for (int y = 0; y < height_; ++y)
                p.rows[static_cast<size_t>(y)] = raw_.data() + p.rowBytes * static_cast<size_t>(y);
            png_read_image(png, p.rows.data());
        }
        line = p.rows[static_cast<size_t>(row_)];
    } else {
        png_read_row(png, raw_.data(), nullptr);
    }
    const bool wide = p.bitDepth == 16;
    // PNG stores 16-bit samples high byte first: 0x12 then 0x34 is 0x1234. The index counts
    // samples, not bytes.
    auto sample = [line, wide](int i) -> unsigned long {
        return wide ? (static_cast<unsigned long>(line[2 * i]) << 8) | line[2 * i + 1] : line[i];
    };
    const auto maxValue = static_cast<unsigned long>(maxValue_);
    // The samples of a pixel: one grey (and its alpha), or three colours
    // (and an alpha).
    const int channels = png_get_channels(png, p.info);
    // Stepping by channels skips an alpha: in a grey image with alpha, pixel 5 is at byte 10. A
    // byte index is enough, as 16-bit images have no table.
    if (!table_.empty()) {
        for (int x = 0; x < width_; ++x)
            out[x] = table_[line[channels * x]];
    } else if ((p.colorType & PNG_COLOR_MASK_COLOR) == 0) {
        for (int x = 0; x < width_; ++x)
            out[x] = Grey(sample(channels * x), maxValue);
    } else {
        for (int x = 0; x < width_; ++x)
            out[x] = Luma(sample(channels * x), sample(channels * x + 1), sample(channels * x + 2),
                          maxValue);
    }
    ++row_;
    return true;
}

// ---- portable maps ------------------------------------------------------

// A decimal number after white space and comments.
bool ImageValueReader::ReadPnmNumber(long* value) {
    // Used for header numbers and ASCII samples alike. It gives false when no digit follows, as at
    // the end of the file.
    int c = std::fgetc(file_);
    for (;;) {
        if (c == '#') {
            while (c != EOF && c != '\n')
                c = std::fgetc(file_);
        } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
            c = std::fgetc(file_);
        } else {
            break;
        }
    }
    if (c < '0' || c > '9')
        return false;
    long v = 0;
    while (c >= '0' && c <= '9') {
        // Checked before each further digit, so the value can reach 1000000009 at most, which fits
        // a 32-bit long and the later casts to int.
        if (v > 100000000)
            return false;
        v = v * 10 + (c - '0');
        c = std::fgetc(file_);
    }
    // The one white-space character after a header's last number, or the
    // separator of an ASCII sample.
    if (c != EOF && !(c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'))
        std::ungetc(c, file_);
    *value = v;
    return true;
}

bool ImageValueReader::OpenPnm(std::string* error) {
    long w = 0, h = 0;
    if (!ReadPnmNumber(&w) || !ReadPnmNumber(&h) || w < 1 || h < 1) {
        *error = "cannot read the image (a damaged portable map header)";
        return false;
    }
    // A bitmap's header has no maximum, so its samples go from 0 to 1.
    maxValue_ = 1;
    const bool bitmap = pnmKind_ == 1 || pnmKind_ == 4;
    if (!bitmap) {
        if (!ReadPnmNumber(&maxValue_) || maxValue_ < 1 || maxValue_ > 65535) {
            *error = "cannot read the image (a damaged portable map header)";
            return false;
        }
    }
    width_ = static_cast<int>(w);
    height_ = static_cast<int>(h);
    size_t bytes = 0;
    const size_t sampleBytes = maxValue_ > 255 ? 2 : 1;
    switch (pnmKind_) {
        case 4:
            // Eight pixels to a byte, rounded up: a row of 10 pixels takes 2 bytes. The ASCII
            // kinds keep 0, since their samples are parsed straight from the file.
            bytes = (static_cast<size_t>(w) + 7) / 8;
            break;
        case 5:
            bytes = static_cast<size_t>(w) * sampleBytes;
            break;
        case 6:
            bytes = static_cast<size_t>(w) * 3 * sampleBytes;
            break;
        default:
            break;
    }
    rawBytes_ = bytes;
    const bool colour = pnmKind_ == 3 || pnmKind_ == 6;
    if (!ChooseValues(colour, nullptr, 0, error))
        return false;
    // This must follow ChooseValues, which has just filled the table with 0 for 0 and 255 for 1.
    // With --raw the bits stay as they are.
    if (bitmap && values_ == ImageValues::Scaled) {
        // A bitmap's 1 is black.
        table_[0] = 255;
        table_[1] = 0;
    }
    return true;
}

bool ImageValueReader::ReadPnmRow(uint8_t* out, std::string* error) {
    const char* const shortFile = "cannot read the image (the file ends before its last row)";
    if (pnmKind_ >= 4) {
        if (std::fread(raw_.data(), 1, raw_.size(), file_) != raw_.size()) {
            *error = shortFile;
            return false;
        }
    }
    const auto maxValue = static_cast<unsigned long>(maxValue_);
    const bool wide = maxValue_ > 255;
    auto sample = [this, wide](size_t i) -> unsigned long {
        return wide ? (static_cast<unsigned long>(raw_[2 * i]) << 8) | raw_[2 * i + 1] : raw_[i];
    };
    // A grey sample: through the table when it is one byte (a sample
    // above its maximum kept within the table's bounds).
    auto grey = [this, maxValue](unsigned long v) -> uint8_t {
        // An ASCII sample can be larger than any byte: 300 under a maximum of 15 uses entry 255,
        // which is white, or 255 itself with --raw.
        if (table_.empty())
            return Grey(v, maxValue);
        return table_[v < table_.size() ? v : table_.size() - 1];
    };
    switch (pnmKind_) {
        case 1:
            for (int x = 0; x < width_; ++x) {
                // Bits as digits, with or without white space between them.
                int c = std::fgetc(file_);
                while (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f')
                    c = std::fgetc(file_);
                // Each digit is one pixel, so 0110 is four of them, where ReadPnmNumber would take
                // it as one number. The end of the file is refused here too.
                if (c != '0' && c != '1') {
                    *error = shortFile;
                    return false;
                }
                out[x] = table_[static_cast<size_t>(c - '0')];
            }
            return true;
        case 2:
        case 3: {
            const int n = pnmKind_ == 2 ? 1 : 3;
            for (int x = 0; x < width_; ++x) {
                long v[3] = {0, 0, 0};
                for (int k = 0; k < n; ++k) {
                    if (!ReadPnmNumber(&v[k])) {
                        *error = shortFile;
                        return false;
                    }
                }
                const auto r = static_cast<unsigned long>(v[0]);
                out[x] = n == 1 ? grey(r)
                                : Luma(r, static_cast<unsigned long>(v[1]),
                                       static_cast<unsigned long>(v[2]), maxValue);
            }
            return true;
        }
        case 4:
            // The leftmost pixel is the highest bit: pixel 10 is in byte 1, shifted right by 5.
            for (int x = 0; x < width_; ++x)
                out[x] = table_[(raw_[static_cast<size_t>(x) / 8] >> (7 - x % 8)) & 1];
            return true;
        case 5:
            for (int x = 0; x < width_; ++x)
                out[x] = grey(sample(static_cast<size_t>(x)));
            return true;
        case 6:
            for (int x = 0; x < width_; ++x)
                out[x] = Luma(sample(3 * size_t(x)), sample(3 * size_t(x) + 1),
                              sample(3 * size_t(x) + 2), maxValue);
            return true;
        default:
            *error = "cannot read the image (not a PNG image or a portable map)";
            return false;
    }
}

}  // namespace cuttool
