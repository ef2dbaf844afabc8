// CUT-to-TIFF conversion: row by row, each record read, decoded to one byte
// per pixel, mapped to one bit per pixel under the selected mode, packed
// eight pixels to a byte and appended to the TIFF file.
#include "tiff.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "cutcodec.h"
#include "cutfile.h"
#include "messages.h"

// The record buffer receives a row's record and, once it is decoded, the
// packed row; the pixel buffer receives the decoded row.
static BYTE recordBuffer[RECORD_SIZE];
static BYTE pixelBuffer[ROW_SIZE];

int16_t MapPixel(int16_t value) {
    WORD v = (WORD)(value & 0xFF);

    switch (convMode) {
        case IDM_MODEA:
            return v != 0 ? 1 : 0;
        case IDM_MODEB:
            return (int16_t)(v % modeBModulus);
        case IDM_MODEC:
            return v % modeBModulus != 0 ? 0 : 1;
        default:
            ShowError(IDS_INTERNAL_ERROR);
            return 0;
    }
}

// The bit of every pixel value under the current mode, taken from MapPixel
// whenever the mode or the divisor has changed since the table was made.
static BYTE pixelBits[256];
static int16_t pixelBitsMode = 0;
static int16_t pixelBitsModulus = 0;
// The two bits of every pair of pixels (the first pixel's in bit 1), indexed
// by first + 256 x second: whole bytes are packed four lookups at a time.
static BYTE pairBits[65536];

// The table for the current mode; NULL when the mode is not one of the three
// (MapPixel then reports every pixel).
static const BYTE* PixelBits(void) {
    int16_t v;
    LONG pair;

    if (convMode != IDM_MODEA && convMode != IDM_MODEB && convMode != IDM_MODEC)
        return NULL;
    if (pixelBitsMode != convMode || pixelBitsModulus != modeBModulus) {
        for (v = 0; v < 256; v++)
            pixelBits[v] = (BYTE)MapPixel(v);
        for (pair = 0; pair < 65536; pair++)
            pairBits[pair] = (BYTE)((pixelBits[pair & 0xFF] << 1) | pixelBits[pair >> 8]);
        pixelBitsMode = convMode;
        pixelBitsModulus = modeBModulus;
    }
    return pixelBits;
}

#if defined(__SSE2__)
// Each byte with its bits in the opposite order.
static BYTE reversedBits[256];
static BOOL reversedBitsMade = 0;

// Packs 16 pixels at a time under mode A (0 gives a 0 bit, any other value
// a 1 bit), the first pixel in the high bit of the first byte, for as long
// as 16 pixels remain up to lastIndex. Returns the pixels packed; *out has
// moved past the bytes written.
static int16_t PackModeA(LPBYTE* out, const BYTE* source, int16_t lastIndex) {
    const __m128i zero = _mm_setzero_si128();
    int16_t i = 0;
    int v;
    int mask;

    if (!reversedBitsMade) {
        for (v = 0; v < 256; v++) {
            BYTE r = 0;
            for (int bit = 0; bit < 8; bit++)
                if (v & (1 << bit))
                    r = (BYTE)(r | (0x80 >> bit));
            reversedBits[v] = r;
        }
        reversedBitsMade = 1;
    }
    while (lastIndex - i >= 15) {
        __m128i pixels = _mm_loadu_si128((const __m128i*)(source + i));
        // bit k set where pixel k is 0
        mask = _mm_movemask_epi8(_mm_cmpeq_epi8(pixels, zero)) ^ 0xFFFF;
        (*out)[0] = reversedBits[mask & 0xFF];
        (*out)[1] = reversedBits[mask >> 8];
        *out += 2;
        i = (int16_t)(i + 16);
    }
    return i;
}
#endif

int16_t PackBilevelRow(LPBYTE destination, const BYTE* source, int16_t lastIndex) {
    const BYTE* bits = PixelBits();
    int16_t bitIndex = (int16_t)(pixelsPerByte - 1);
    int16_t byteCount = 0;
    LPBYTE out = destination;
    int16_t i = 0;

    *out = 0;
    while (i <= lastIndex) {
        // Whole bytes of the usual format at once.
        if (bits != NULL && bitsPerPixel == 1 && pixelsPerByte == 8 && bitIndex == 7) {
#if defined(__SSE2__)
            if (convMode == IDM_MODEA && i == 0) {
                i = PackModeA(&out, source, lastIndex);
                byteCount = (int16_t)(byteCount + i / 8);
            }
#endif
            while (lastIndex - i >= 7) {
                const BYTE* s = source + i;
                *out++ =
                    (BYTE)((pairBits[s[0] | s[1] << 8] << 6) | (pairBits[s[2] | s[3] << 8] << 4) |
                           (pairBits[s[4] | s[5] << 8] << 2) | pairBits[s[6] | s[7] << 8]);
                byteCount++;
                i = (int16_t)(i + 8);
            }
            *out = 0;
            if (i > lastIndex)
                break;
        }
        *out |= (BYTE)((bits != NULL ? bits[source[i]] : MapPixel(source[i]))
                       << (bitIndex * bitsPerPixel));
        bitIndex--;
        if (bitIndex < 0) {
            bitIndex = (int16_t)(pixelsPerByte - 1);
            byteCount++;
            *++out = 0;
        }
        i++;
    }
    if (bitIndex != pixelsPerByte - 1)
        byteCount++;
    return byteCount != 0 ? byteCount : 1;
}

void ProposeTargetName(LPSTR target, LPCSTR source) {
    char work[FILENAME_SIZE];
    LPSTR lastDot = NULL;
    int16_t i;

    // Only the file name's own extension is replaced, never a dot in a
    // directory's name.
    for (i = 0; i < FILENAME_SIZE - 1 && source[i] != '\0'; i++) {
        work[i] = source[i];
        if (work[i] == '.')
            lastDot = work + i;
        else if (work[i] == '\\' || work[i] == '/' || work[i] == ':')
            lastDot = NULL;
    }
    work[i] = '\0';
    if (lastDot != NULL)
        *lastDot = '\0';
    lstrcpy(target, work);
    if (lstrlen(work) + lstrlen(targetExt) < FILENAME_SIZE)
        lstrcat(target, targetExt);
}

BOOL ConvertFile(LPCSTR sourceName, LPCSTR targetName) {
    OFSTRUCT openBuffer;
    CutHeader header = {0, 0, 0};
    HFILE hSource;
    HFILE hTarget = HFILE_ERROR;
    HCURSOR hPreviousCursor;
    int16_t errorCode;
    WORD recordLength;
    int16_t lastIndex;
    int16_t rowBytes;
    int16_t stripBytes = 0;
    int16_t widthBytes;
    int16_t i;
    LONG row;

    hSource = OpenFile(sourceName, &openBuffer, OF_READ);
    hPreviousCursor = SetCursor(hWaitCursor);

    // A source that cannot be opened fails its first header read.
    errorCode = ReadCutHeader(hSource, &header);
    picWidth = header.width;
    picHeight = header.height;
    if (errorCode == 0)
        errorCode = CheckCutHeader(&header);
    if (errorCode != 0)
        goto failed;
    InvalidateRect(hwndMain, NULL, TRUE);

    // Written beside the name, which keeps what it holds until every row is in.
    hTarget = OpenFileBeside(targetName, &openBuffer);
    if (hTarget == HFILE_ERROR) {
        errorCode = IDS_FILE_NOT_FOUND;
        goto failed;
    }

    // Every strip is at least as long as ImageWidth needs.
    widthBytes = (int16_t)((picWidth + pixelsPerByte - 1) / pixelsPerByte);
    for (row = 1; row <= picHeight; row++) {
        errorCode = ReadCutRecord(hSource, (LPSTR)recordBuffer, &recordLength);
        if (errorCode != 0)
            goto failed;
        lastIndex = DecodeCutLine((LPSTR)pixelBuffer, ROW_SIZE, (LPSTR)recordBuffer, recordLength);
        rowBytes = PackBilevelRow(recordBuffer, pixelBuffer, lastIndex);
        if (row == 1) {
            stripBytes = rowBytes > widthBytes ? rowBytes : widthBytes;
            if (!WriteTiffHeader(hTarget, stripBytes)) {
                errorCode = IDS_DISK_FULL;
                goto failed;
            }
        }
        // Every row fills its strip exactly: a short row is padded with 0
        // bits, a long one cut.
        for (i = rowBytes; i < stripBytes; i++)
            recordBuffer[i] = 0;
        if (WriteTiffRow(hTarget, recordBuffer, stripBytes) != stripBytes) {
            errorCode = IDS_DISK_FULL;
            goto failed;
        }
    }

    _lclose(hSource);
    hSource = HFILE_ERROR;
    if (_lcommit(hTarget) != 0) {
        hTarget = HFILE_ERROR;  // closed, and the partial file removed
        errorCode = IDS_DISK_FULL;
        goto failed;
    }
    if (hPreviousCursor != 0)
        SetCursor(hPreviousCursor);
    return 1;

failed:
    picWidth = 0;
    picHeight = 0;
    if (hSource != HFILE_ERROR)
        _lclose(hSource);
    if (hTarget != HFILE_ERROR)
        _lclose(hTarget);  // the partial file goes; an old target stays as it was
    ShowError(errorCode);
    if (hPreviousCursor != 0)
        SetCursor(hPreviousCursor);
    return 0;
}
