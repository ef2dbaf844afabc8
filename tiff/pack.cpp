// A row's pixels as the TIFF file's bits: each pixel value mapped to a bit
// under the conversion mode and packed eight to a byte (MapPixel,
// PackBilevelRow), and the fast row path that gives the same bytes straight
// from a record (DecodeBilevelRow, the codec's DecodeCutLineBits under the
// mode's bits).
#include "tiff.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "cutcodec.h"
#include "cutlinebits.h"
#include "messages.h"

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
// Packs 16 pixels at a time under mode A (0 gives a 0 bit, any other value
// a 1 bit), the first pixel in the high bit of the first byte, for as long
// as 16 pixels remain up to lastIndex. Returns the pixels packed; *out has
// moved past the bytes written.
static int16_t PackModeA(LPBYTE* out, const BYTE* source, int16_t lastIndex) {
    const __m128i zero = _mm_setzero_si128();
    const BYTE* reversedBits = ReversedBits();
    int16_t i = 0;
    int mask;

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

// Records up to this length hold runs long enough, for the row they fill,
// to be turned into bits packet by packet; longer ones hold short packets,
// which the codec's decoder writes faster as pixels, and the packer maps
// whole rows.
#define FUSED_RECORD_MAX (ROW_SIZE / 8)

BOOL FastRowsApply(void) {
    if (bitsPerPixel != 1 || pixelsPerByte != 8 ||
        (convMode != IDM_MODEA && convMode != IDM_MODEB && convMode != IDM_MODEC))
        return FALSE;
    // The tables, made here once, are only read from then on, on any thread.
    PixelBits();
    ReversedBits();
    return TRUE;
}

int16_t DecodeBilevelRow(LPBYTE destination, const BYTE* record, WORD recordLength, LPBYTE pixels) {
    CutBitMap map;

    if (recordLength > FUSED_RECORD_MAX)
        return PackBilevelRow(destination, pixels,
                              DecodeCutRow(pixels, ROW_SIZE, record, recordLength));
    // Sixteen pixels at once: under mode A any value but 0 is white; with
    // the divisor 2, under mode B the odd values, under mode C the even ones.
    map.bitOf = PixelBits();
    map.mask = 0;
    map.invert = convMode != IDM_MODEC;
    if (convMode == IDM_MODEA)
        map.mask = 0xFF;
    else if (modeBModulus == 2)
        map.mask = 1;
    return DecodeCutLineBits(destination, ROW_SIZE, record, recordLength, &map);
}
