/*
 * Reads a TIFF file back through libtiff into a plain struct, and separately computes the packed
 * bits a row should hold, so that tests can compare the two. While a file is read, libtiff's
 * messages pass through two handlers into strings of the image being filled. The handlers find
 * those strings through file-wide pointers, so two reads must not overlap.
 */
#include "tifftest.h"

#include <stdlib.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <stdexcept>

namespace tifftest {

// Set only while ReadTiff runs, and null otherwise, which makes Collect drop the message.
static std::string* currentErrors = nullptr;
static std::string* currentWarnings = nullptr;

static void Collect(std::string* into, const char* module, const char* fmt, va_list ap) {
    if (into == nullptr)
        return;
    char text[512];
    // Cuts a message longer than 511 characters instead of overrunning the buffer.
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
        // libtiff stores this tag through a 32-bit pointer, so it needs a 32-bit variable; passing
        // the 16-bit field directly would overwrite its neighbour.
        uint32_t subfile = 0;
        TIFFGetField(tif, TIFFTAG_SUBFILETYPE, &subfile);
        image.subfileType = static_cast<uint16_t>(subfile);
        TIFFGetFieldDefaulted(tif, TIFFTAG_MAXSAMPLEVALUE, &image.maxSample);
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &image.rowsPerStrip);
        TIFFGetField(tif, TIFFTAG_XRESOLUTION, &image.xResolution);
        TIFFGetField(tif, TIFFTAG_YRESOLUTION, &image.yResolution);
        // The text belongs to libtiff and must be copied before TIFFClose frees it.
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
    // An error message counts as failure even if the file opened and every row was read.
    if (!image.errors.empty())
        image.ok = false;
    // Restored only after TIFFClose, so that messages from closing are still collected.
    TIFFSetErrorHandler(oldError);
    TIFFSetWarningHandler(oldWarning);
    currentErrors = nullptr;
    currentWarnings = nullptr;
    return image;
}

std::vector<uint8_t> ExpectedBits(const std::vector<uint8_t>& pixels, char mode, int width) {
    // Rounds up to whole bytes: 19 pixels take (19 + 7) / 8 = 3.
    std::vector<uint8_t> out(static_cast<size_t>((width + 7) / 8), 0);
    for (int x = 0; x < width && x < static_cast<int>(pixels.size()); ++x) {
        uint8_t v = pixels[x];
        // A pixel of 2 gives 1 under 'A', 0 under 'B' and 1 under 'C'; any other mode acts as 'C'.
        bool bit = mode == 'A' ? v != 0 : mode == 'B' ? (v & 1) != 0 : (v & 1) == 0;
        if (bit)
            out[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    return out;
}

}  // namespace tifftest
