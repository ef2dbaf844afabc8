// The fast path of DecodeCutLine for bilevel pictures: one record decoded
// straight into packed bits, one bit a pixel, eight pixels to a byte, the
// first pixel in the high bit, without the row of pixels in between. A run
// becomes a few bits and whole bytes of 0x00 or 0xFF, a literal is mapped
// 16 or 8 pixels at a time. It reads the record as DecodeCutLine does
// (cutpacket.h), so it stops at the same byte and the same pixel.
#ifndef ZENDRY_CORE_CUTLINEBITS_H
#define ZENDRY_CORE_CUTLINEBITS_H

#include "windows.h"

// How a pixel value becomes its bit: bitOf[value], 0 or 1, for each of the
// 256 values; and, where the same bits follow from one test of 16 pixels at
// once, that test: the bit is 1 where (value AND mask) is 0, the other way
// round when invert is set. A mask of 0: no such test.
typedef struct tagCutBitMap {
    const BYTE* bitOf;
    BYTE mask;
    BOOL invert;
} CutBitMap;

// Decodes the record (recordLength bytes) into the packed bits of at most
// pixelsSize pixels: the bytes that DecodeCutLine into a row of pixelsSize
// pixels gives, each pixel then mapped through map->bitOf and packed eight
// to a byte with the first pixel highest, the bits after the last pixel 0.
// Returns the bytes written, (pixels + 7) / 8; a row of no pixels is one
// byte 0. destination holds (pixelsSize + 7) / 8 bytes, and 1 at least.
int16_t DecodeCutLineBits(LPBYTE destination, WORD pixelsSize, const BYTE* record,
                          WORD recordLength, const CutBitMap* map);

// Each byte with its bits in the opposite order: a mask of pixels that
// holds the first pixel in its low bit becomes a packed byte that holds it
// in its high bit.
const BYTE* ReversedBits(void);

#endif  // ZENDRY_CORE_CUTLINEBITS_H
