// CUT-to-TIFF conversion: row by row, each record read, decoded to one byte
// per pixel, mapped to one bit per pixel under the selected mode, packed
// eight pixels to a byte and appended to the TIFF file.
#include "tiff.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstring>

#include "cutcodec.h"
#include "cutfile.h"
#include "messages.h"

// The record buffer receives a row's record and, once it is decoded, the
// packed row; the pixel buffer receives the decoded row. The fast row path
// packs the record into the packed buffer instead.
static BYTE recordBuffer[RECORD_SIZE];
static BYTE pixelBuffer[ROW_SIZE];
static BYTE packedBuffer[RECORD_SIZE];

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

static void MakeReversedBits(void) {
    int v;

    if (reversedBitsMade)
        return;
    for (v = 0; v < 256; v++) {
        BYTE r = 0;
        for (int bit = 0; bit < 8; bit++)
            if (v & (1 << bit))
                r = (BYTE)(r | (0x80 >> bit));
        reversedBits[v] = r;
    }
    reversedBitsMade = 1;
}

// Packs 16 pixels at a time under mode A (0 gives a 0 bit, any other value
// a 1 bit), the first pixel in the high bit of the first byte, for as long
// as 16 pixels remain up to lastIndex. Returns the pixels packed; *out has
// moved past the bytes written.
static int16_t PackModeA(LPBYTE* out, const BYTE* source, int16_t lastIndex) {
    const __m128i zero = _mm_setzero_si128();
    int16_t i = 0;
    int mask;

    MakeReversedBits();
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

// ---- the fast row path ------------------------------------------------------
//
// One record decoded straight into packed bits under the mode, for the usual
// format (one bit per pixel, eight pixels to a byte): a run becomes a few
// bits and whole bytes of 0x00 or 0xFF, a literal is mapped 16 or 8 pixels
// at a time. It gives the bytes that DecodeCutLine into a row of ROW_SIZE
// pixels and PackBilevelRow give, and follows the decoder's bounds exactly.

// The packed row being built: whole bytes at out, and the last few bits
// (fewer than 8, the earliest highest) in bits.
typedef struct tagBitWriter {
    LPBYTE out;
    uint64_t bits;
    int16_t count;
} BitWriter;

// Appends the low n bits of value (n at most 32), the highest first.
static inline void PutBits(BitWriter* w, uint32_t value, int16_t n) {
    w->bits = (w->bits << n) | value;
    w->count = (int16_t)(w->count + n);
    while (w->count >= 8) {
        w->count = (int16_t)(w->count - 8);
        *w->out++ = (BYTE)(w->bits >> w->count);
    }
}

// Appends n bits (n at most ROW_SIZE) all equal to bit: the open byte is
// finished, then whole bytes are filled, then the rest begun.
static inline void PutRun(BitWriter* w, BYTE bit, int32_t n) {
    uint32_t ones = bit ? 0xFF : 0;
    int32_t head = (8 - w->count) & 7;
    int32_t whole;

    if (head > n)
        head = n;
    PutBits(w, ones >> (8 - head), (int16_t)head);
    n -= head;
    if (n == 0)
        return;
    whole = n >> 3;
    std::memset(w->out, (int)ones, (size_t)whole);
    w->out += whole;
    PutBits(w, ones >> (8 - (n & 7)), (int16_t)(n & 7));
}

// The eight bits of eight pixels under the current tables.
static inline uint32_t EightBits(const BYTE* s) {
    return (uint32_t)((pairBits[s[0] | s[1] << 8] << 6) | (pairBits[s[2] | s[3] << 8] << 4) |
                      (pairBits[s[4] | s[5] << 8] << 2) | pairBits[s[6] | s[7] << 8]);
}

#if defined(__SSE2__)
// How 16 pixels become bits at once: 0 by the tables, else by a test that
// holds for the mode (A: not 0; B with divisor 2: odd; C with divisor 2:
// even).
static int16_t simdTest = 0;

// The 16 bits of 16 pixels, the first pixel's highest.
static inline uint32_t SixteenBits(const BYTE* s) {
    __m128i pixels = _mm_loadu_si128((const __m128i*)s);
    int mask;

    if (simdTest == 1)
        mask = _mm_movemask_epi8(_mm_cmpeq_epi8(pixels, _mm_setzero_si128())) ^ 0xFFFF;
    else if (simdTest == 2)
        mask = _mm_movemask_epi8(_mm_slli_epi64(pixels, 7));
    else
        mask = _mm_movemask_epi8(_mm_slli_epi64(pixels, 7)) ^ 0xFFFF;
    return (uint32_t)(reversedBits[mask & 0xFF] << 8 | reversedBits[mask >> 8]);
}
#endif

// Appends the bits of n literal pixels.
static inline void PutLiteral(BitWriter* w, const BYTE* s, const BYTE* bits, int32_t n) {
    int32_t i = 0;

#if defined(__SSE2__)
    if (simdTest != 0)
        for (; n - i >= 16; i += 16)
            PutBits(w, SixteenBits(s + i), 16);
#endif
    for (; n - i >= 8; i += 8)
        PutBits(w, EightBits(s + i), 8);
    for (; i < n; i++)
        PutBits(w, bits[s[i]], 1);
}

BOOL FastRowsApply(void) {
    return bitsPerPixel == 1 && pixelsPerByte == 8 &&
           (convMode == IDM_MODEA || convMode == IDM_MODEB || convMode == IDM_MODEC);
}

int16_t DecodeBilevelRow(LPBYTE destination, const BYTE* record, WORD recordLength) {
    const BYTE* bits = PixelBits();
    const BYTE* in = record;
    int32_t left = recordLength;  // record bytes not yet read
    int32_t room = ROW_SIZE;      // pixels that may still be decoded
    BitWriter w = {destination, 0, 0};
    int32_t n;
    int32_t m;
    BYTE header;
    int16_t byteCount;

#if defined(__SSE2__)
    MakeReversedBits();
    simdTest = convMode == IDM_MODEA ? 1 : modeBModulus != 2 ? 0 : convMode == IDM_MODEB ? 2 : 3;
#endif
    while (left > 0) {
        header = *in++;
        left--;
        n = header & CUT_PACKET_MAX;
        if (n == 0 || room == 0 || left == 0)
            break;  // an end byte, a full row, or the packet's bytes missing
        if (header & 0x80) {
            m = n < room ? n : room;
            PutRun(&w, bits[*in], m);
            in++;
            left--;
        } else {
            m = n < left ? n : left;
            if (m > room)
                m = room;
            PutLiteral(&w, in, bits, m);
            in += m;
            left -= m;
        }
        room -= m;
        if (m < n)
            break;
    }
    if (w.count > 0)
        *w.out++ = (BYTE)(w.bits << (8 - w.count));
    byteCount = (int16_t)(w.out - destination);
    if (byteCount == 0)
        destination[byteCount++] = 0;
    return byteCount;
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
    BOOL fastRows = FastRowsApply();
    LPBYTE packedRow;

    hSource = OpenFile(sourceName, &openBuffer, OF_READ);
    hPreviousCursor = SetCursor(hWaitCursor);

    // A source that cannot be opened fails its first header read.
    errorCode = ReadCutHeader(hSource, &header);
    picWidth = header.width;
    picHeight = header.height;
    if (errorCode != 0)
        goto failed;
    // No record can hold a row wider than the row buffer, and a header of
    // no rows describes no picture.
    if (picWidth < 1 || picWidth > ROW_SIZE || picHeight < 1) {
        errorCode = IDS_NOT_CUT_FILE;
        goto failed;
    }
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
        if (fastRows) {
            rowBytes = DecodeBilevelRow(packedBuffer, recordBuffer, recordLength);
            packedRow = packedBuffer;
        } else {
            lastIndex =
                DecodeCutLine((LPSTR)pixelBuffer, ROW_SIZE, (LPSTR)recordBuffer, recordLength);
            rowBytes = PackBilevelRow(recordBuffer, pixelBuffer, lastIndex);
            packedRow = recordBuffer;
        }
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
            packedRow[i] = 0;
        if (WriteTiffRow(hTarget, packedRow, stripBytes) != stripBytes) {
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
