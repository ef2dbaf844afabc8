// Reading and writing the header and row records of CUT files.
#include "cutfile.h"

#include "cutcodec.h"
#include "msgnums.h"

// Reads one little-endian 16-bit word; 1 when both bytes came.
static int16_t ReadWord(HFILE hFile, WORD* value) {
    BYTE bytes[2];

    // A short read counts as failure just like an error, and *value is then left as it was.
    if (_lread(hFile, (LPSTR)bytes, 2) != 2)
        return 0;
    *value = (WORD)(bytes[0] | (bytes[1] << 8));
    // The low byte comes first: bytes 0x40 0x01 give 0x0140, which is 320.
    return 1;
}

// Writes one little-endian 16-bit word; 1 when both bytes went out.
static int16_t WriteWord(HFILE hFile, WORD value) {
    BYTE bytes[2];

    bytes[0] = LOBYTE(value);
    bytes[1] = HIBYTE(value);
    return _lwrite(hFile, (LPCSTR)bytes, 2) == 2 ? 1 : 0;
}

int16_t ReadCutHeader(HFILE hFile, CutHeader* header) {
    WORD word;

    // Cleared up front because each early return below leaves the fields not yet read at these
    // values.
    header->width = 0;
    header->height = 0;
    header->reserved = 0;
    if (!ReadWord(hFile, &word))
        return IDS_NOT_CUT_FILE;
    // A word above 0x7FFF turns negative here (0xFFFF becomes -1), which the lower bounds in
    // CheckCutHeader refuse.
    header->width = (int16_t)word;
    if (!ReadWord(hFile, &word))
        return IDS_NOT_CUT_FILE;
    header->height = (int16_t)word;
    if (!ReadWord(hFile, &word))
        return IDS_NOT_CUT_FILE;
    header->reserved = word;
    return 0;
}

int16_t CheckCutHeader(const CutHeader* header) {
    if (header->width < 1 || header->width > CUT_ROW_MAX || header->height < 1)
        return IDS_NOT_CUT_FILE;
    return 0;
}

int16_t ReadCheckedCutHeader(HFILE hFile, CutHeader* header, BOOL* readWhole) {
    int16_t errorCode = ReadCutHeader(hFile, header);

    // Must be set before the check, which reuses errorCode: a header read whole with width 0 gives
    // TRUE here and still returns an error.
    if (readWhole != NULL)
        *readWhole = errorCode == 0;
    if (errorCode == 0)
        errorCode = CheckCutHeader(header);
    return errorCode;
}

int16_t ReadCutRecord(HFILE hFile, LPSTR recordBuffer, WORD* byteCount) {
    *byteCount = 0;
    if (!ReadWord(hFile, byteCount))
        return IDS_ERROR_READING;
    // Must precede the read: a count of 2561 would write one byte past recordBuffer. The refused
    // count stays in *byteCount for the caller.
    if (*byteCount > CUT_RECORD_MAX)
        return IDS_ERROR_READING;
    if (_lread(hFile, recordBuffer, *byteCount) != *byteCount)
        return IDS_ERROR_READING;
    return 0;
}

int16_t WriteCutHeader(HFILE hFile, int16_t width, int16_t height) {
    if (!WriteWord(hFile, (WORD)width))
        return 0;
    if (!WriteWord(hFile, (WORD)height))
        return 0;
    if (!WriteWord(hFile, 0))
        return 0;
    return 1;
}

int16_t WriteCutRecord(HFILE hFile, LPSTR recordBuffer, LPSTR pixels, int16_t pixelCount) {
    WORD byteCount;

    byteCount = EncodeCutLine(recordBuffer, CUT_RECORD_MAX, pixels, pixelCount);
    // The record is encoded first because its length goes ahead of it in the file. If the next
    // write fails, this count is already written and is not taken back.
    if (!WriteWord(hFile, byteCount))
        return 0;
    if (_lwrite(hFile, recordBuffer, byteCount) != byteCount)
        return 0;
    return 1;
}
