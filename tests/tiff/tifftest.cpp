#include "tifftest.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "cutcodec.h"

namespace tifftest {

std::vector<uint8_t> ReadBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

bool Exists(const std::string& name) {
    return std::filesystem::exists(name);
}

static void PutWord(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

std::vector<uint8_t> MakeCut(int16_t width, int16_t height,
                             const std::vector<std::vector<uint8_t>>& rows) {
    std::vector<uint8_t> out;
    PutWord(out, static_cast<uint16_t>(width));
    PutWord(out, static_cast<uint16_t>(height));
    PutWord(out, 0);
    for (const auto& row : rows) {
        char record[2560];
        std::vector<char> pixels(row.begin(), row.end());
        WORD n = EncodeCutLine(record, 2560, pixels.data(), static_cast<int16_t>(pixels.size()));
        PutWord(out, static_cast<uint16_t>(n));
        out.insert(out.end(), record, record + n);
    }
    return out;
}

std::vector<std::vector<uint8_t>> MakePicture(int width, int height, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::vector<uint8_t>> rows(height, std::vector<uint8_t>(width));
    for (auto& row : rows) {
        int x = 0;
        while (x < width) {
            int length = 1 + static_cast<int>(rng() % 12);
            bool run = rng() % 2 == 0;
            uint8_t v = static_cast<uint8_t>(rng());
            for (int i = 0; i < length && x < width; ++i, ++x)
                row[x] = run ? v : static_cast<uint8_t>(rng());
        }
    }
    return rows;
}

DiskLimit::DiskLimit(long bytes) {
    struct rlimit lim;
    getrlimit(RLIMIT_FSIZE, &lim);
    previousSoft_ = static_cast<long>(lim.rlim_cur);
    previousHandler_ = reinterpret_cast<void*>(signal(SIGXFSZ, SIG_IGN));
    lim.rlim_cur = static_cast<rlim_t>(bytes);
    setrlimit(RLIMIT_FSIZE, &lim);
}

DiskLimit::~DiskLimit() {
    struct rlimit lim;
    getrlimit(RLIMIT_FSIZE, &lim);
    lim.rlim_cur = static_cast<rlim_t>(previousSoft_);
    setrlimit(RLIMIT_FSIZE, &lim);
    signal(SIGXFSZ, reinterpret_cast<void (*)(int)>(previousHandler_));
}

static std::string* currentErrors = nullptr;
static std::string* currentWarnings = nullptr;

static void Collect(std::string* into, const char* module, const char* fmt, va_list ap) {
    if (into == nullptr)
        return;
    char text[512];
    vsnprintf(text, sizeof text, fmt, ap);
    *into += std::string(module ? module : "") + ": " + text + "\n";
}
static void CollectError(const char* module, const char* fmt, va_list ap) {
    Collect(currentErrors, module, fmt, ap);
}
static void CollectWarning(const char* module, const char* fmt, va_list ap) {
    Collect(currentWarnings, module, fmt, ap);
}

TiffImage ReadTiff(const std::string& name) {
    TiffImage image;
    currentErrors = &image.errors;
    currentWarnings = &image.warnings;
    TIFFErrorHandler oldError = TIFFSetErrorHandler(CollectError);
    TIFFErrorHandler oldWarning = TIFFSetWarningHandler(CollectWarning);
    TIFF* tif = TIFFOpen(name.c_str(), "r");
    if (tif != nullptr) {
        image.ok = true;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &image.width);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &image.height);
        TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &image.bitsPerSample);
        TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &image.samplesPerPixel);
        TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &image.photometric);
        TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &image.compression);
        TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &image.planar);
        uint32_t subfile = 0;
        TIFFGetField(tif, TIFFTAG_SUBFILETYPE, &subfile);
        image.subfileType = static_cast<uint16_t>(subfile);
        TIFFGetFieldDefaulted(tif, TIFFTAG_MAXSAMPLEVALUE, &image.maxSample);
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &image.rowsPerStrip);
        TIFFGetField(tif, TIFFTAG_XRESOLUTION, &image.xResolution);
        TIFFGetField(tif, TIFFTAG_YRESOLUTION, &image.yResolution);
        const char* doc = nullptr;
        if (TIFFGetField(tif, TIFFTAG_DOCUMENTNAME, &doc) && doc != nullptr)
            image.documentName = doc;
        uint32_t strips = TIFFNumberOfStrips(tif);
        for (uint32_t s = 0; s < strips; ++s) {
            image.stripOffsets.push_back(TIFFGetStrileOffset(tif, s));
            image.stripByteCounts.push_back(TIFFGetStrileByteCount(tif, s));
        }
        tmsize_t lineSize = TIFFScanlineSize(tif);
        std::vector<uint8_t> line(static_cast<size_t>(lineSize > 0 ? lineSize : 1));
        for (uint32_t y = 0; y < image.height; ++y) {
            if (TIFFReadScanline(tif, line.data(), y, 0) < 0) {
                image.ok = false;
                break;
            }
            image.rows.push_back(line);
        }
        TIFFClose(tif);
    }
    if (!image.errors.empty())
        image.ok = false;
    TIFFSetErrorHandler(oldError);
    TIFFSetWarningHandler(oldWarning);
    currentErrors = nullptr;
    currentWarnings = nullptr;
    return image;
}

std::vector<uint8_t> ExpectedBits(const std::vector<uint8_t>& pixels, char mode, int width) {
    std::vector<uint8_t> out(static_cast<size_t>((width + 7) / 8), 0);
    for (int x = 0; x < width && x < static_cast<int>(pixels.size()); ++x) {
        uint8_t v = pixels[x];
        bool bit = mode == 'A' ? v != 0 : mode == 'B' ? (v & 1) != 0 : (v & 1) == 0;
        if (bit)
            out[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    return out;
}

}  // namespace tifftest
