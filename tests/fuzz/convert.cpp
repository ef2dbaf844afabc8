// A CUT file converted to TIFF: the first byte picks the mode, the rest is
// the file. A conversion either succeeds, with no message, the header's size
// kept and a TIFF file that libtiff reads at that size, or fails with one
// message and the size 0. Either way nothing stays open or allocated. The
// conversion's fast row path gives, byte for byte, what the plain one (the
// codec's decoder, then the packer) gives: on every record of the file, and
// on the bytes after the mode taken as one record; each record is held in a
// buffer of exactly its length, so a read past it is caught.
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "cutcodec.h"
#include "cutfile.h"
#include "fuzz.h"
#include "kernel/testhooks.h"
#include "messages.h"
#include "platform.h"
#include "tiff.h"

using zfuzz::Check;

namespace {

int errorsShown = 0;

void CountError(int16_t, LPCSTR) {
    errorsShown++;
}

void Setup() {
    static const bool done = [] {
        zfuzz::StartPlatform();
        hInstance = zplatform::RegisterModule(&programResources);
        LoadConversionTexts(hInstance);
        modeBModulus = 2;
        bitsPerPixel = 1;
        pixelsPerByte = 8;
        lpfnErrorReport = CountError;
        TIFFSetWarningHandler(nullptr);
        TIFFSetErrorHandler(nullptr);
        return true;
    }();
    Check(done);
}

// The TIFF file's size as libtiff reads it, and every row readable.
bool ReadsBack(const std::string& name, uint32_t* width, uint32_t* height) {
    TIFF* tif = TIFFOpen(name.c_str(), "r");
    if (tif == nullptr)
        return false;
    bool ok = TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, width) == 1 &&
              TIFFGetField(tif, TIFFTAG_IMAGELENGTH, height) == 1;
    std::vector<uint8_t> row(static_cast<size_t>(TIFFScanlineSize(tif)) + 1);
    for (uint32_t y = 0; ok && y < *height; y++)
        ok = TIFFReadScanline(tif, row.data(), y, 0) == 1;
    TIFFClose(tif);
    return ok;
}

// One record through both row paths: the same packed bytes, and the fast
// path writes nothing past them.
void CompareRowPaths(const uint8_t* bytes, size_t length) {
    static BYTE pixels[ROW_SIZE];
    static BYTE plain[ROW_SIZE + 1];
    static BYTE fast[ROW_SIZE + 1];
    static BYTE fastPixels[ROW_SIZE];
    const std::vector<BYTE> record(bytes, bytes + length);
    std::memset(fast, 0xA5, sizeof fast);
    const int16_t last = DecodeCutLine((LPSTR)pixels, ROW_SIZE, (LPSTR)record.data(),
                                       static_cast<WORD>(record.size()));
    const int16_t plainCount = PackBilevelRow(plain, pixels, last);
    const int16_t fastCount =
        DecodeBilevelRow(fast, record.data(), static_cast<WORD>(record.size()), fastPixels);
    Check(fastCount == plainCount && plainCount >= 1 && plainCount <= ROW_SIZE / 8);
    Check(std::memcmp(fast, plain, static_cast<size_t>(plainCount)) == 0);
    for (size_t i = static_cast<size_t>(fastCount) + 1; i < sizeof fast; i++)
        Check(fast[i] == 0xA5);
    // The codec's fast decoder, alone and two rows at once (the band
    // threads' way): the pixels and the last index of DecodeCutLine, for a
    // row buffer of the picture's size and for one the record overruns.
    for (WORD size : {static_cast<WORD>(ROW_SIZE), static_cast<WORD>(37)}) {
        static BYTE rows[2][ROW_SIZE];
        const int16_t want = DecodeCutLine((LPSTR)pixels, size, (LPSTR)record.data(),
                                           static_cast<WORD>(record.size()));
        Check(DecodeCutRow(rows[0], size, record.data(), static_cast<WORD>(record.size())) == want);
        Check(std::memcmp(rows[0], pixels, static_cast<size_t>(want + 1)) == 0);
        LPBYTE both[2] = {rows[0], rows[1]};
        const BYTE* records[2] = {record.data(), record.data()};
        const WORD lengths[2] = {static_cast<WORD>(record.size()),
                                 static_cast<WORD>(record.size() / 2)};
        int16_t lastIndex[2] = {-2, -2};
        DecodeCutRows(2, both, size, records, lengths, lastIndex);
        Check(lastIndex[0] == want);
        Check(std::memcmp(rows[0], pixels, static_cast<size_t>(want + 1)) == 0);
        const int16_t half = DecodeCutLine((LPSTR)pixels, size, (LPSTR)record.data(), lengths[1]);
        Check(lastIndex[1] == half);
        Check(std::memcmp(rows[1], pixels, static_cast<size_t>(half + 1)) == 0);
    }
}

// Every record the reading steps read from the file, through both paths.
void CompareFileRows(const std::string& name) {
    OFSTRUCT of;
    HFILE h = OpenFile(name.c_str(), &of, OF_READ);
    if (h == HFILE_ERROR)
        return;
    CutHeader header;
    static char record[CUT_RECORD_MAX];
    WORD length = 0;
    if (ReadCutHeader(h, &header) == 0) {
        for (long row = 1; row <= header.height && ReadCutRecord(h, record, &length) == 0; row++)
            CompareRowPaths(reinterpret_cast<const uint8_t*>(record), length);
    }
    _lclose(h);
}

}  // namespace

int FuzzConvert(const uint8_t* data, size_t size) {
    Setup();
    if (size < 1)
        return 0;
    static const int16_t modes[3] = {IDM_MODEA, IDM_MODEB, IDM_MODEC};
    convMode = modes[data[0] % 3];
    std::string source = zfuzz::WriteScratchFile("in.cut", data + 1, size - 1);
    std::string target = zfuzz::ScratchDirectory() + "/out.tif";
    std::remove(target.c_str());
    if (source.size() >= FILENAME_SIZE || target.size() >= FILENAME_SIZE)
        return 0;
    std::strcpy(sourceFileName, source.c_str());
    std::strcpy(targetFileName, target.c_str());

    const zplatform::testing::KernelObjects before = zplatform::testing::CountKernelObjects();
    errorsShown = 0;
    const int16_t headerWidth = size >= 3 ? (int16_t)(data[1] | data[2] << 8) : 0;
    const int16_t headerHeight = size >= 5 ? (int16_t)(data[3] | data[4] << 8) : 0;
    BOOL converted = ConvertFile(sourceFileName, targetFileName);
    Check(zplatform::testing::CountKernelObjects() == before);
    if (converted) {
        Check(errorsShown == 0);
        Check(picWidth == headerWidth && picHeight == headerHeight);
        if (picHeight > 0) {
            uint32_t width = 0, height = 0;
            Check(ReadsBack(target, &width, &height));
            Check(width == (uint32_t)picWidth && height == (uint32_t)picHeight);
        }
    } else {
        Check(errorsShown == 1);
        Check(picWidth == 0 && picHeight == 0);
    }
    if (FastRowsApply()) {
        CompareRowPaths(data + 1, std::min<size_t>(size - 1, CUT_RECORD_MAX));
        CompareFileRows(source);
    }
    Check(zplatform::testing::CountKernelObjects() == before);
    return 0;
}
