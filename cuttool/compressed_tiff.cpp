// Compressed TIFF files through libtiff. ConvertFile reads, decodes and packs
// each row as it does for its own file and hands the packed row to the
// routines here in place of its writer's: the first opens a libtiff file on
// the converter's target handle (libtiff reads, writes and seeks through the
// platform's _l* calls), each row goes to TIFFWriteScanline, and the last
// step, before the converter commits the file, has libtiff write what it
// still holds and the directory. A write that falls short (a full disk)
// stops every later write, and the converter removes the file.
#include "compressed_tiff.h"

#include <tiffio.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "tiff.h"

namespace cuttool {
namespace {

// The file libtiff is writing, and what became of it.
TIFF* tiffFile = nullptr;
uint16_t compressionTag = COMPRESSION_NONE;
bool writeFailed = false;  // a write fell short: nothing more goes to the file
int writeErrno = 0;        // the errno that write left
uint32_t nextRow = 0;
std::string libtiffError;  // the first error libtiff reported for the file
BYTE scanline[RECORD_SIZE];

void CollectError(const char* module, const char* format, va_list args) {
    if (!libtiffError.empty())
        return;
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    libtiffError = module != nullptr && *module != '\0' ? std::string(module) + ": " + text : text;
}

HFILE HandleOf(thandle_t handle) {
    return static_cast<HFILE>(reinterpret_cast<intptr_t>(handle));
}

// The largest transfer one _lread or _lwrite makes.
constexpr tmsize_t kTransferMax = 0x8000;

tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t size) {
    tmsize_t done = 0;
    while (done < size && !writeFailed) {
        WORD part = static_cast<WORD>(std::min(size - done, kTransferMax));
        WORD n = _lread(HandleOf(handle), static_cast<LPSTR>(buffer) + done, part);
        if (n == static_cast<WORD>(-1))
            return done > 0 ? done : -1;
        done += n;
        if (n < part)
            break;
    }
    return done;
}

tmsize_t WriteProc(thandle_t handle, void* buffer, tmsize_t size) {
    tmsize_t done = 0;
    while (done < size && !writeFailed) {
        WORD part = static_cast<WORD>(std::min(size - done, kTransferMax));
        errno = 0;
        WORD n = _lwrite(HandleOf(handle), static_cast<LPCSTR>(buffer) + done, part);
        if (n != part) {
            writeFailed = true;
            writeErrno = errno;
            if (n != static_cast<WORD>(-1))
                done += n;
            break;
        }
        done += n;
    }
    return done;
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
    const auto signedOffset = static_cast<int64_t>(offset);
    if (writeFailed || signedOffset > 0x7FFFFFFF || signedOffset < -0x7FFFFFFF)
        return static_cast<toff_t>(-1);
    errno = 0;
    LONG at =
        _llseek(HandleOf(handle), static_cast<LONG>(signedOffset), static_cast<int16_t>(whence));
    if (at < 0) {
        // The file's bytes go out before it seeks: a failed seek of the
        // file written from its start is a write that fell short.
        writeFailed = true;
        writeErrno = errno;
        return static_cast<toff_t>(-1);
    }
    return static_cast<toff_t>(at);
}

// The converter closes its target itself.
int CloseProc(thandle_t) {
    return 0;
}

toff_t SizeProc(thandle_t handle) {
    HFILE h = HandleOf(handle);
    LONG at = _llseek(h, 0, 1);
    LONG end = at < 0 ? -1 : _llseek(h, 0, 2);
    if (end < 0 || _llseek(h, at, 0) != at)
        return static_cast<toff_t>(-1);
    return static_cast<toff_t>(end);
}

int MapProc(thandle_t, void**, toff_t*) {
    return 0;
}

void UnmapProc(thandle_t, void*, toff_t) {}

void Forget() {
    if (tiffFile != nullptr) {
        writeFailed = true;  // whatever libtiff still holds stays out of the file
        TIFFCleanup(tiffFile);
        tiffFile = nullptr;
    }
}

BOOL WriteCompressedHeader(HFILE hFile, int16_t) {
    Forget();
    writeFailed = false;
    writeErrno = 0;
    nextRow = 0;
    libtiffError.clear();
    // The file is written from its start: it has to be a new file.
    if (_llseek(hFile, 0, 1) != 0) {
        libtiffError = "the output cannot be written from its start (a pipe or a terminal?)";
        return FALSE;
    }
    TIFF* tif = TIFFClientOpen(sourceFileName, "wl",
                               reinterpret_cast<thandle_t>(static_cast<intptr_t>(hFile)), ReadProc,
                               WriteProc, SeekProc, CloseProc, SizeProc, MapProc, UnmapProc);
    if (tif == nullptr)
        return FALSE;
    tiffFile = tif;
    // The converter's directory: one bit per pixel, a 1 bit white, 300 by
    // 300 per inch, the source's name as the document name.
    bool ok = TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(picWidth)) &&
              TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(picHeight)) &&
              TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1) &&
              TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1) &&
              TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK) &&
              TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
              TIFFSetField(tif, TIFFTAG_COMPRESSION, compressionTag) &&
              TIFFSetField(tif, TIFFTAG_XRESOLUTION, 300.0) &&
              TIFFSetField(tif, TIFFTAG_YRESOLUTION, 300.0) &&
              TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) &&
              TIFFSetField(tif, TIFFTAG_DOCUMENTNAME, sourceFileName);
    // Strips of about 8 KB of pixels, as libtiff proposes: each can be read
    // on its own, and there are few enough for their tables to stay small.
    ok = ok && TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    return ok && !writeFailed ? TRUE : FALSE;
}

int16_t WriteCompressedRow(HFILE, const BYTE* row, int16_t byteCount) {
    if (tiffFile == nullptr || writeFailed || byteCount < 0 || byteCount > RECORD_SIZE)
        return 0;
    // The first ImageWidth pixels of the row are the file's (the converter
    // pads every row to at least as many bytes).
    std::memcpy(scanline, row, static_cast<size_t>(byteCount));
    if (TIFFWriteScanline(tiffFile, scanline, nextRow, 0) < 0 || writeFailed)
        return 0;
    nextRow++;
    return byteCount;
}

BOOL FinishCompressedFile(HFILE) {
    if (tiffFile == nullptr)
        return FALSE;
    bool ok = TIFFFlush(tiffFile) == 1 && !writeFailed;
    TIFFCleanup(tiffFile);
    tiffFile = nullptr;
    return ok ? TRUE : FALSE;
}

const TiffWriterProcs compressedWriter = {WriteCompressedHeader, WriteCompressedRow,
                                          FinishCompressedFile};

}  // namespace

bool ParseTiffCompression(const std::string& name, TiffCompression* compression) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static const struct {
        const char* name;
        TiffCompression compression;
    } kNames[] = {{"none", TiffCompression::kNone},
                  {"g4", TiffCompression::kG4},
                  {"lzw", TiffCompression::kLzw},
                  {"deflate", TiffCompression::kDeflate},
                  {"packbits", TiffCompression::kPackBits}};
    for (const auto& n : kNames) {
        if (lower == n.name) {
            *compression = n.compression;
            return true;
        }
    }
    return false;
}

void UseTiffCompression(TiffCompression compression) {
    switch (compression) {
        case TiffCompression::kNone:
            lpTiffWriter = &tiffWriter;
            return;
        case TiffCompression::kG4:
            compressionTag = COMPRESSION_CCITTFAX4;
            break;
        case TiffCompression::kLzw:
            compressionTag = COMPRESSION_LZW;
            break;
        case TiffCompression::kDeflate:
            compressionTag = COMPRESSION_ADOBE_DEFLATE;
            break;
        case TiffCompression::kPackBits:
            compressionTag = COMPRESSION_PACKBITS;
            break;
    }
    // libtiff's messages are kept for the failure they belong to, never
    // printed; its warnings say nothing about a file it writes.
    TIFFSetErrorHandler(CollectError);
    TIFFSetWarningHandler(nullptr);
    lpTiffWriter = &compressedWriter;
}

std::string AbandonCompressedTiff(int* failedWriteErrno) {
    // A write that fell short is the converter's full disk; libtiff's words
    // matter only for a failure of its own.
    const bool shortWrite = writeFailed;
    *failedWriteErrno = shortWrite ? writeErrno : 0;
    Forget();
    return shortWrite ? "" : libtiffError;
}

}  // namespace cuttool
