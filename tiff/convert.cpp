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

#if defined(__SSE2__)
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

// The packed row being built: whole bytes at out, and the bits not yet
// stored (fewer than 32) in bits, the earliest pixel in the lowest bit. A
// byte's bits are put in the file's order, the first pixel highest, as the
// byte is stored.
typedef struct tagBitWriter {
    LPBYTE out;
    uint64_t bits;
    int16_t count;
} BitWriter;

// Appends the low n bits of value (n at most 32), the lowest first; every
// 32 bits complete are stored as four bytes.
static inline void PutBits(BitWriter* w, uint32_t value, int16_t n) {
    w->bits |= (uint64_t)value << w->count;
    w->count = (int16_t)(w->count + n);
    if (w->count >= 32) {
        w->out[0] = reversedBits[w->bits & 0xFF];
        w->out[1] = reversedBits[(w->bits >> 8) & 0xFF];
        w->out[2] = reversedBits[(w->bits >> 16) & 0xFF];
        w->out[3] = reversedBits[(w->bits >> 24) & 0xFF];
        w->out += 4;
        w->bits >>= 32;
        w->count = (int16_t)(w->count - 32);
    }
}

// The low n bits set (n from 0 to 32).
static inline uint32_t LowBits(int32_t n) {
    return (uint32_t)((UINT64_C(1) << n) - 1);
}

// Appends n bits (n at most a packet) all equal to bit, 32 at a time.
static inline void PutRun(BitWriter* w, BYTE bit, int32_t n) {
    uint32_t ones = bit ? 0xFFFFFFFFu : 0;

    while (n > 32) {
        PutBits(w, ones, 32);
        n -= 32;
    }
    PutBits(w, ones & LowBits(n), (int16_t)n);
}

// The bits of eight pixels under the current table, the first lowest.
static inline uint32_t EightBits(const BYTE* s, const BYTE* bits) {
    return (uint32_t)(bits[s[0]] | bits[s[1]] << 1 | bits[s[2]] << 2 | bits[s[3]] << 3 |
                      bits[s[4]] << 4 | bits[s[5]] << 5 | bits[s[6]] << 6 | bits[s[7]] << 7);
}

#if defined(__SSE2__)
// Whether 16 pixels are mapped at once, and how: a pixel's bit is 1 where
// (pixel AND pixelMask) == 0, flipped by flipBits (A: mask 0xFF, flipped,
// so any value but 0; B with divisor 2: mask 1, flipped, so odd values; C:
// mask 1, so even values).
static BOOL wholeSixteens = 0;
static __m128i pixelMask;
static int flipBits;

// The bits of 16 pixels, the first lowest.
static inline uint32_t SixteenBits(const BYTE* s) {
    __m128i pixels = _mm_and_si128(_mm_loadu_si128((const __m128i*)s), pixelMask);
    return (uint32_t)(_mm_movemask_epi8(_mm_cmpeq_epi8(pixels, _mm_setzero_si128())) ^ flipBits);
}
#endif

// Appends the bits of n literal pixels at s; `readable` bytes may be read
// from s on (n or more), so a short literal may be mapped from a load of 16
// bytes of which it keeps its own.
static inline void PutLiteral(BitWriter* w, const BYTE* s, const BYTE* bits, int32_t n,
                              int32_t readable) {
    int32_t i = 0;

#if defined(__SSE2__)
    if (wholeSixteens) {
        for (; n - i >= 32; i += 32)
            PutBits(w, SixteenBits(s + i) | SixteenBits(s + i + 16) << 16, 32);
        if (n - i >= 16) {
            PutBits(w, SixteenBits(s + i), 16);
            i += 16;
        }
        if (i < n && readable - i >= 16) {
            PutBits(w, SixteenBits(s + i) & LowBits(n - i), (int16_t)(n - i));
            return;
        }
    }
#endif
    (void)readable;
    for (; n - i >= 8; i += 8)
        PutBits(w, EightBits(s + i, bits), 8);
    for (; i < n; i++)
        PutBits(w, bits[s[i]], 1);
}

// Records up to this length hold runs long enough, for the row they fill,
// to be turned into bits packet by packet; longer ones hold short packets,
// which the codec's decoder writes faster as pixels.
#define FUSED_RECORD_MAX (ROW_SIZE / 8)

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
    wholeSixteens = convMode == IDM_MODEA || modeBModulus == 2;
    pixelMask = _mm_set1_epi8(convMode == IDM_MODEA ? (char)0xFF : 1);
    flipBits = convMode == IDM_MODEC ? 0 : 0xFFFF;
#endif
    MakeReversedBits();
    // Short packets: the codec's decoder writes them as pixels faster than
    // they are turned into bits one by one, and the packer maps whole rows.
    if (recordLength > FUSED_RECORD_MAX)
        return PackBilevelRow(
            destination, pixelBuffer,
            DecodeCutLine((LPSTR)pixelBuffer, ROW_SIZE, (LPSTR)record, recordLength));
    while (left > 0) {
        header = *in++;
        left--;
        n = header & CUT_PACKET_MAX;
#if defined(__SSE2__)
        // A packet of 1 to 16 pixels well inside both bounds, run or
        // literal, without a branch between the two: both bit patterns are
        // made from one load and the header chooses.
        if (wholeSixteens && (uint32_t)(n - 1) < 16 && left > 16 && room >= 16) {
            uint32_t literal = SixteenBits(in);
            uint32_t run = 0 - (uint32_t)bits[*in];
            uint32_t isRun = 0 - (uint32_t)(header >> 7);  // all ones for a run
            int32_t consumed = 1 + ((n - 1) & ~(int32_t)isRun);

            PutBits(&w, ((run & isRun) | (literal & ~isRun)) & LowBits(n), (int16_t)n);
            in += consumed;
            left -= consumed;
            room -= n;
            continue;
        }
#endif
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
            PutLiteral(&w, in, bits, m, left);
            in += m;
            left -= m;
        }
        room -= m;
        if (m < n)
            break;
    }
    // The bits of the last word; the bits after the last pixel are 0.
    for (; w.count > 0; w.count = (int16_t)(w.count - 8)) {
        *w.out++ = reversedBits[w.bits & 0xFF];
        w.bits >>= 8;
    }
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

    // A source that cannot be opened fails its first header read, but for
    // a name that is there and is no regular file (a pipe): not read.
    errorCode = hSource == HFILE_ERROR && openBuffer.nErrCode == ERROR_READ_FAULT
                    ? IDS_ERROR_READING
                    : ReadCutHeader(hSource, &header);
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
        errorCode = CommitErrorCode();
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
