// An output file read back by libtiff or libpng and compared, pixel for
// pixel, with the rows of its source as the programs decode them.
#include "verify.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "cut_io.h"
#include "image_file.h"
#include "output_file.h"
#include "tiff.h"
#include "tiff_library.h"

namespace cuttool {

namespace {

// libtiff's last error message in this thread; its warnings are not ours
// to show.
thread_local std::string tiffError;

// Each message replaces the one before, and vsnprintf cuts it to 511 characters and a terminator.
void KeepTiffError(const char*, const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    tiffError = text;
}

void IgnoreTiffWarning(const char*, const char*, va_list) {}

// libtiff's handlers for as long as it reads one file.
class TiffHandlers {
  public:
    // Needs LoadTiffLibrary to have succeeded, as the setters are reached through Tiff(). Each
    // setter returns the handler it replaces, kept for the destructor to put back. The text is
    // cleared so that a message from an earlier file is not added to this one's problem.
    TiffHandlers()
        : error_(Tiff().SetErrorHandler(KeepTiffError)),
          warning_(Tiff().SetWarningHandler(IgnoreTiffWarning)) {
        tiffError.clear();
    }
    ~TiffHandlers() {
        Tiff().SetErrorHandler(error_);
        Tiff().SetWarningHandler(warning_);
    }
    // A copy would put the old handlers back a second time, perhaps while the other object still
    // needs its own.
    TiffHandlers(const TiffHandlers&) = delete;
    TiffHandlers& operator=(const TiffHandlers&) = delete;

  private:
    TIFFErrorHandler error_;
    TIFFErrorHandler warning_;
};

std::string TiffProblem(const std::string& what) {
    return tiffError.empty() ? what : what + " (" + tiffError + ")";
}

// An output whose size is not its source's.
std::string SizeProblem(long long w, long long h, long width, long height) {
    return "it is " + std::to_string(w) + " x " + std::to_string(h) +
           " pixels where the source is " + std::to_string(width) + " x " + std::to_string(height);
}

// Lets unique_ptr close the file on every return path; it is not called for a null handle.
struct TiffCloser {
    void operator()(TIFF* t) const { Tiff().Close(t); }
};

// The rows of an output as values to compare: for a TIFF 1 for a white
// pixel and 0 for a black one, for a PNG its grey values.
using OutputRow = std::function<bool(long y, uint8_t* values, std::string* problem)>;

// Opens the TIFF at path for reading row by row, checking that it is a
// one-bit picture of width x height.
bool OpenTiff(const std::string& path, long width, long height,
              std::unique_ptr<TIFF, TiffCloser>* tiff, OutputRow* rows, std::string* problem) {
    tiff->reset(Tiff().Open(path.c_str(), "r"));
    TIFF* t = tiff->get();
    if (t == nullptr) {
        *problem = TiffProblem("libtiff cannot read it");
        return false;
    }
    // A missing tag leaves w or h at 0, which cannot match a picture that has pixels.
    uint32_t w = 0, h = 0;
    uint16_t bits = 1, samples = 1, photometric = 0, planar = PLANARCONFIG_CONTIG;
    Tiff().GetField(t, TIFFTAG_IMAGEWIDTH, &w);
    Tiff().GetField(t, TIFFTAG_IMAGELENGTH, &h);
    // The defaulted calls supply TIFF's own defaults for absent tags. The photometric tag has no
    // default, so it is read plainly and its absence is remembered.
    Tiff().GetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bits);
    Tiff().GetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &samples);
    Tiff().GetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &planar);
    const bool hasPhotometric = Tiff().GetField(t, TIFFTAG_PHOTOMETRIC, &photometric) == 1;
    if (w != static_cast<uint32_t>(width) || h != static_cast<uint32_t>(height)) {
        *problem = SizeProblem(w, h, width, height);
        return false;
    }
    // The row reader below takes one bit a pixel, eight pixels a byte with the first in the high
    // bit, and reads by scanline, which libtiff does not do for tiles.
    if (bits != 1 || samples != 1 || planar != PLANARCONFIG_CONTIG || Tiff().IsTiled(t) ||
        !hasPhotometric ||
        (photometric != PHOTOMETRIC_MINISBLACK && photometric != PHOTOMETRIC_MINISWHITE)) {
        *problem = "it is not a one-bit black-and-white TIFF picture in strips";
        return false;
    }
    // The row reader indexes the line up to byte (width - 1) / 8, so a smaller size must stop
    // here. A width of 10 needs (10 + 7) / 8 = 2 bytes.
    const tmsize_t size = Tiff().ScanlineSize(t);
    if (size < (width + 7) / 8) {
        *problem = TiffProblem("libtiff cannot read its rows");
        return false;
    }
    // The line and the table are shared pointers because the function stored in *rows outlives
    // this call and std::function may copy it.
    auto line = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(size));
    // Files of either polarity are brought to the same values, 1 for white, so the comparison need
    // not know which one the file uses.
    const uint8_t whiteBit = photometric == PHOTOMETRIC_MINISBLACK ? 1 : 0;
    auto spread = std::make_shared<std::array<std::array<uint8_t, 8>, 256>>();
    // With whiteBit 1 the byte 0xA0 (1010 0000) spreads to 1, 0, 1, 0, 0, 0, 0, 0; with whiteBit 0
    // it gives the opposite of each.
    for (int byte = 0; byte < 256; byte++)
        for (int bit = 0; bit < 8; bit++)
            (*spread)[static_cast<size_t>(byte)][static_cast<size_t>(bit)] =
                ((byte >> (7 - bit)) & 1) == whiteBit ? 1 : 0;
    *rows = [t, line, width, whiteBit, spread](long y, uint8_t* values, std::string* problem) {
        // t is a plain pointer, so the caller's unique_ptr must stay open as long as rows are
        // read. y counts from 0, the message from 1.
        if (Tiff().ReadScanline(t, line->data(), static_cast<uint32_t>(y), 0) < 0) {
            *problem = TiffProblem("libtiff cannot read row " + std::to_string(y + 1));
            return false;
        }
        // Eight values a byte, from a table of the eight values of each.
        const uint8_t* bytes = line->data();
        // For a width of 20 the table serves x = 0 and x = 8; at 16 a further eight would pass the
        // end of values, so the last four pixels are taken bit by bit from byte 2.
        long x = 0;
        for (; x + 8 <= width; x += 8)
            std::memcpy(values + x, &(*spread)[bytes[x / 8]], 8);
        for (; x < width; x++)
            values[x] = ((bytes[x / 8] >> (7 - x % 8)) & 1) == whiteBit ? 1 : 0;
        return true;
    };
    return true;
}

}  // namespace

// The source is opened first, then the output is recognised by its leading bytes, not its name,
// and both are read in step, one row at a time. Every early return leaves a problem, with
// sourceAtFault set when the source caused it. The mode matters only for a TIFF.
Verification VerifyOutput(const std::string& source, const std::string& output, int16_t mode) {
    Verification v;
    CutReader reader;
    int16_t code = reader.Open(source);
    if (code != 0 || !reader.HeaderProblem().empty()) {
        v.sourceAtFault = true;
        v.problem = code != 0 ? reader.Problem(code) : reader.HeaderProblem();
        return v;
    }
    const long width = reader.Header().width;
    const long height = reader.Header().height;
    // Set before the output is looked at, so the size is there even when the output fails.
    v.width = width;
    v.height = height;

    std::string path;
    unsigned char magic[8] = {};
    // A file shorter than eight bytes is no read error here: the count keeps it from passing as a
    // format whose signature it cannot hold.
    size_t magicBytes = 0;
    if (HostPath(InputName(output), &path)) {
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            magicBytes = std::fread(magic, 1, sizeof magic, f);
            std::fclose(f);
        } else {
            v.problem = ReadProblem(output);
            return v;
        }
    } else {
        v.problem = "not a file name";
        return v;
    }
    // The number 42 must stand in the byte order that the first two letters announce: 42, 0 after
    // II and 0, 42 after MM.
    const bool tiff = magicBytes >= 4 &&
                      ((magic[0] == 'I' && magic[1] == 'I' && magic[2] == 42 && magic[3] == 0) ||
                       (magic[0] == 'M' && magic[1] == 'M' && magic[2] == 0 && magic[3] == 42));
    const bool png = magicBytes == 8 && std::memcmp(magic, "\x89PNG\r\n\x1a\n", 8) == 0;
    if (!tiff && !png) {
        v.problem = "it is neither a TIFF nor a PNG file";
        return v;
    }

    // What each source value should read back as.
    uint8_t expected[256];
    if (tiff) {
        // convMode is program-wide and keeps this value after the call. It must be set before the
        // table is filled, since MapPixel is given only the pixel's value.
        convMode = mode;
        for (int value = 0; value < 256; value++)
            expected[value] = MapPixel(static_cast<int16_t>(value)) != 0 ? 1 : 0;
    } else {
        for (int value = 0; value < 256; value++)
            expected[value] = static_cast<uint8_t>(value);
    }

    // The order of these declarations matters: locals are destroyed in reverse, so the TIFF is
    // closed while our handlers are still in place, and only then are the old ones restored.
    std::unique_ptr<TiffHandlers> handlers;
    std::unique_ptr<TIFF, TiffCloser> tiffFile;
    ImageValueReader pngFile;
    OutputRow nextRow;
    if (tiff) {
        // Must come before TiffHandlers and OpenTiff, which both call through Tiff().
        if (!LoadTiffLibrary(&v.problem))
            return v;
        handlers = std::make_unique<TiffHandlers>();
        if (!OpenTiff(path, width, height, &tiffFile, &nextRow, &v.problem))
            return v;
    } else {
        std::string problem;
        if (!pngFile.Open(path, &problem)) {
            v.problem = "libpng: " + problem;
            return v;
        }
        // Checked before any row is read, because the buffer that rows go into holds exactly the
        // source's width.
        if (pngFile.Width() != width || pngFile.Height() != height) {
            v.problem = SizeProblem(pngFile.Width(), pngFile.Height(), width, height);
            return v;
        }
        // The row number is ignored: ReadRow gives the next row, so the loop below must ask once
        // for each row, from the top.
        nextRow = [&pngFile](long, uint8_t* values, std::string* problem) {
            if (pngFile.ReadRow(values, problem))
                return true;
            *problem = "libpng: " + *problem;
            return false;
        };
    }

    std::vector<uint8_t> got(static_cast<size_t>(width));
    std::vector<uint8_t> wanted(static_cast<size_t>(width));
    unsigned long long differ = 0;
    std::string first;
    for (long y = 0; y < height; y++) {
        code = reader.NextRow();
        if (code != 0) {
            v.sourceAtFault = true;
            v.problem = reader.RowProblem(y + 1);
            return v;
        }
        if (!nextRow(y, got.data(), &v.problem))
            return v;
        // A source row may decode to fewer or more pixels than the width; those beyond the width
        // are not compared.
        const long n = std::min<long>(reader.Count(), width);
        const auto* pixels = reinterpret_cast<const uint8_t*>(reader.Pixels());
        for (long x = 0; x < n; x++)
            wanted[static_cast<size_t>(x)] = expected[pixels[x]];
        // Past the end of a short row the wanted result is 0 itself, not expected[0]. For a TIFF
        // that means black under every mode, even one that maps the value 0 to white.
        std::fill(wanted.begin() + n, wanted.end(), 0);
        // Rows that agree end here, so the pixel by pixel search runs only for rows with a
        // difference.
        if (std::memcmp(got.data(), wanted.data(), wanted.size()) == 0)
            continue;
        for (long x = 0; x < width; x++) {
            const uint8_t value = x < n ? pixels[x] : 0;
            const uint8_t want = x < n ? expected[value] : 0;
            if (got[static_cast<size_t>(x)] == want)
                continue;
            // Every differing pixel is counted, but only the first, from the top and the left, is
            // described.
            if (differ++ == 0) {
                const std::string where =
                    "row " + std::to_string(y + 1) + ", column " + std::to_string(x + 1);
                const std::string given =
                    x < n ? "the source's value " + std::to_string(value)
                          : "the source's row, " + std::to_string(reader.Count()) + " pixels long,";
                // A TIFF value is only 0 or 1, so a pixel that is not the wanted one must be the
                // other colour. The mode's letter comes from its distance to IDM_MODEA in steps of
                // 10: 0 gives A, 10 gives B and 20 gives C.
                if (tiff)
                    first = where + " is " + (want != 0 ? "black" : "white") + " where " + given +
                            " gives " + (want != 0 ? "white" : "black") + " under Mode " +
                            static_cast<char>('A' + (mode - IDM_MODEA) / 10);
                else
                    first =
                        where + " holds " + std::to_string(got[static_cast<size_t>(x)]) +
                        " where " +
                        (x < n ? "the source holds " + std::to_string(value) : given + " gives 0");
            }
        }
    }
    if (differ != 0) {
        v.problem = first + " (" + std::to_string(differ) +
                    (differ == 1 ? " pixel differs" : " pixels differ") + ")";
        return v;
    }
    // Reached only when every row of both files was read and no pixel differed.
    v.matches = true;
    return v;
}

}  // namespace cuttool
