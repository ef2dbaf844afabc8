// The TIFF file writer: one bilevel image in Intel byte order, uncompressed,
// one row per strip, 300 by 300 pixels per inch, the source path as the
// document name. Everything before the image data is written by
// WriteTiffHeader in one sequential pass; each row is then appended by
// WriteTiffRow.
//
// Layout: header (8), directory (2 + 13 x 12 + 4), document name (N), strip
// offsets (4 H), strip byte counts (4 H), two resolutions (8 each), rows.
#include "tiff.h"

#define TIFF_SHORT 3
#define TIFF_ASCII 2
#define TIFF_LONG 4
#define TIFF_RATIONAL 5

// Positions in ifdTemplate of the entries whose fields change per file.
#define IFD_WIDTH 1
#define IFD_LENGTH 2
#define IFD_DOCNAME 4
#define IFD_STRIPOFFSETS 5
#define IFD_STRIPBYTES 8
#define IFD_XRES 10
#define IFD_YRES 11

#define HEADER_SIZE 8
#define ENTRY_SIZE 12
#define FIRST_BLOCK (HEADER_SIZE + 2 + IFD_ENTRIES * ENTRY_SIZE + 4)  // 170
#define RESOLUTION 300L

static const BYTE tiffHeader[HEADER_SIZE] = {0x49, 0x49, 0x2A, 0x00, 0x08, 0x00, 0x00, 0x00};

TiffDirEntry ifdTemplate[IFD_ENTRIES] = {
    {255, TIFF_SHORT, 1, 1},     // SubfileType
    {256, TIFF_SHORT, 1, 0},     // ImageWidth: W
    {257, TIFF_SHORT, 1, 0},     // ImageLength: H
    {262, TIFF_SHORT, 1, 1},     // PhotometricInterpretation: 0 is black
    {269, TIFF_ASCII, 0, 0},     // DocumentName
    {273, TIFF_LONG, 0, 0},      // StripOffsets
    {277, TIFF_SHORT, 1, 1},     // SamplesPerPixel
    {278, TIFF_LONG, 1, 1},      // RowsPerStrip
    {279, TIFF_LONG, 0, 0},      // StripByteCounts
    {281, TIFF_SHORT, 1, 1},     // MaxSampleValue
    {282, TIFF_RATIONAL, 1, 0},  // XResolution
    {283, TIFF_RATIONAL, 1, 0},  // YResolution
    {284, TIFF_SHORT, 1, 1},     // PlanarConfiguration
};

// The writer gathers its many small writes here and hands them to the file
// in large pieces. Every routine that puts bytes here flushes them before
// it returns, so the routine that was writing is the one that reports a
// failure, and no byte is written after the one that failed.
#define OUTPUT_SIZE 16384
static BYTE outputBuffer[OUTPUT_SIZE];
static WORD outputCount = 0;

// Hands the gathered bytes to the file: 1 when all were written.
static BOOL FlushOutput(HFILE hFile) {
    WORD count = outputCount;

    outputCount = 0;
    if (count == 0)
        return 1;
    return _lwrite(hFile, (LPCSTR)outputBuffer, count) == count;
}

static BOOL PutBytes(HFILE hFile, const BYTE* bytes, WORD count) {
    WORD i;

    for (i = 0; i < count; i++) {
        if (outputCount == OUTPUT_SIZE && !FlushOutput(hFile))
            return 0;
        outputBuffer[outputCount++] = bytes[i];
    }
    return 1;
}

static BOOL PutWord(HFILE hFile, WORD value) {
    BYTE bytes[2];

    bytes[0] = LOBYTE(value);
    bytes[1] = HIBYTE(value);
    return PutBytes(hFile, bytes, 2);
}

static BOOL PutLong(HFILE hFile, DWORD value) {
    BYTE bytes[4];

    bytes[0] = (BYTE)(value & 0xFF);
    bytes[1] = (BYTE)((value >> 8) & 0xFF);
    bytes[2] = (BYTE)((value >> 16) & 0xFF);
    bytes[3] = (BYTE)((value >> 24) & 0xFF);
    return PutBytes(hFile, bytes, 4);
}

BOOL WriteIfd(const TiffDirEntry* entries, int16_t entryCount, DWORD nextDirectoryOffset,
              HFILE hFile) {
    int16_t i;
    BOOL ok;

    ok = PutWord(hFile, (WORD)entryCount);
    for (i = 0; ok && i < entryCount; i++) {
        ok = PutWord(hFile, entries[i].tag) && PutWord(hFile, entries[i].type) &&
             PutLong(hFile, entries[i].count) && PutLong(hFile, entries[i].value);
    }
    if (ok)
        ok = PutLong(hFile, nextDirectoryOffset);
    if (!ok) {
        outputCount = 0;
        return 0;
    }
    return FlushOutput(hFile);
}

BOOL WriteTiffHeader(HFILE hFile, int16_t firstRowBytes) {
    BYTE nameBlock[FILENAME_SIZE + 1];
    int16_t nameLength;  // L
    int16_t nameSize;    // N: L + 1 rounded up to even
    int16_t stripBytes;  // R: B rounded up to even
    DWORD stripOffset;
    int16_t i;
    LONG row;  // wider than a height, so that a height of 32767 ends the loop

    outputCount = 0;
    if (!PutBytes(hFile, tiffHeader, HEADER_SIZE))
        return 0;

    // The per-file fields, all rewritten for every file.
    ifdTemplate[IFD_WIDTH].value = (DWORD)(LONG)picWidth;
    ifdTemplate[IFD_LENGTH].value = (DWORD)(LONG)picHeight;
    ifdTemplate[IFD_STRIPOFFSETS].count = (DWORD)(LONG)picHeight;
    ifdTemplate[IFD_STRIPBYTES].count = (DWORD)(LONG)picHeight;

    nameLength = lstrlen(sourceFileName);
    if (nameLength > FILENAME_SIZE - 1)
        nameLength = FILENAME_SIZE - 1;
    nameSize = (int16_t)(nameLength + 1 + (nameLength + 1) % 2);
    for (i = 0; i < nameSize; i++)
        nameBlock[i] = i < nameLength ? (BYTE)sourceFileName[i] : 0;

    ifdTemplate[IFD_DOCNAME].count = (DWORD)(WORD)nameSize;
    ifdTemplate[IFD_DOCNAME].value = FIRST_BLOCK;
    ifdTemplate[IFD_STRIPOFFSETS].value = FIRST_BLOCK + (DWORD)(WORD)nameSize;
    ifdTemplate[IFD_STRIPBYTES].value =
        ifdTemplate[IFD_STRIPOFFSETS].value + 4 * ifdTemplate[IFD_STRIPOFFSETS].count;
    ifdTemplate[IFD_XRES].value =
        ifdTemplate[IFD_STRIPBYTES].value + 4 * ifdTemplate[IFD_STRIPBYTES].count;
    ifdTemplate[IFD_YRES].value = ifdTemplate[IFD_XRES].value + 8 * ifdTemplate[IFD_XRES].count;

    stripOffset = ifdTemplate[IFD_YRES].value + 8 * ifdTemplate[IFD_YRES].count;
    stripBytes = (int16_t)(firstRowBytes + firstRowBytes % 2);

    // Values of four bytes or fewer are held in the entry itself.
    if (picHeight == 1) {
        ifdTemplate[IFD_STRIPOFFSETS].value = stripOffset;
        ifdTemplate[IFD_STRIPBYTES].value = (DWORD)(LONG)stripBytes;
    }
    if (nameSize <= 4) {
        ifdTemplate[IFD_DOCNAME].value = 0;
        for (i = 0; i < nameSize; i++)
            ifdTemplate[IFD_DOCNAME].value |= (DWORD)nameBlock[i] << (8 * i);
    }

    if (!WriteIfd(ifdTemplate, IFD_ENTRIES, 0L, hFile))
        return 0;

    if (!PutBytes(hFile, nameBlock, (WORD)nameSize))
        return 0;
    for (row = 1; row <= picHeight; row++) {
        if (!PutLong(hFile, stripOffset))
            return 0;
        stripOffset += (DWORD)(LONG)stripBytes;
    }
    for (row = 1; row <= picHeight; row++) {
        if (!PutLong(hFile, (DWORD)(LONG)stripBytes))
            return 0;
    }
    if (!PutLong(hFile, RESOLUTION) || !PutLong(hFile, 1L) || !PutLong(hFile, RESOLUTION) ||
        !PutLong(hFile, 1L))
        return 0;
    return FlushOutput(hFile);
}

// Strips gathered for one write where they do not lie back to back.
static BYTE gatheredStrips[16384];

// rowCount rows of byteCount bytes each, stride bytes apart from rows on,
// each padded to an even length with a 0 byte, in as few writes as fit:
// rowCount, or 0 when not all could be written.
int16_t WriteTiffRows(HFILE hFile, const BYTE* rows, int16_t rowCount, int16_t stride,
                      int16_t byteCount) {
    WORD total;
    WORD filled = 0;
    WORD perWrite;
    int16_t i;
    int16_t k;

    if (byteCount < 0 || byteCount > RECORD_SIZE || rowCount < 0)
        return 0;
    total = (WORD)(byteCount + byteCount % 2);
    if (total == 0)
        return rowCount;
    if (total == (WORD)stride) {
        // Written as they lie, as many rows at once as a write takes.
        perWrite = (WORD)(32768U / total);
        for (i = 0; i < rowCount; i = (int16_t)(i + k)) {
            k = rowCount - i < (int16_t)perWrite ? (int16_t)(rowCount - i) : (int16_t)perWrite;
            if (_lwrite(hFile, (LPCSTR)rows + (LONG)i * stride, (WORD)(k * total)) !=
                (WORD)(k * total))
                return 0;
        }
        return rowCount;
    }
    for (i = 0; i < rowCount; i++) {
        if (filled + total > sizeof gatheredStrips) {
            if (_lwrite(hFile, (LPCSTR)gatheredStrips, filled) != filled)
                return 0;
            filled = 0;
        }
        for (k = 0; k < byteCount; k++)
            gatheredStrips[filled + k] = rows[(LONG)i * stride + k];
        if (byteCount % 2 != 0)
            gatheredStrips[filled + byteCount] = 0;
        filled = (WORD)(filled + total);
    }
    if (filled > 0 && _lwrite(hFile, (LPCSTR)gatheredStrips, filled) != filled)
        return 0;
    return rowCount;
}

// One row, padded to an even length with a 0 byte: byteCount, or 0 when it
// could not be written.
int16_t WriteTiffRow(HFILE hFile, const BYTE* row, int16_t byteCount) {
    return WriteTiffRows(hFile, row, 1, byteCount, byteCount) == 1 ? byteCount : 0;
}

const TiffWriterProcs tiffWriter = {WriteTiffHeader, WriteTiffRow, WriteTiffRows, NULL};
