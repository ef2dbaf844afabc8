// The run-length line codec of CUT files: one row of one byte per pixel to
// one record and back.
//
// A record is a sequence of packets and an end byte. A header byte with bit
// 7 clear and low bits n (1..127) is followed by n literal pixels; one with
// bit 7 set and low bits n is followed by one byte v, standing for n copies
// of v. A header whose low 7 bits are 0 ends the record: 0x00 normally, 0x80
// when the encoder stopped at its capacity.
//
// Both operations fill the one shared descriptor below and hand it to a
// core routine that moves its positions as it works, so neither is
// reentrant: one call returns before the next begins.
#ifndef ZENDRY_CORE_CUTCODEC_H
#define ZENDRY_CORE_CUTCODEC_H

#include "windows.h"

#define CUT_PACKET_MAX 127  // pixels in one packet, literal or run
#define CUT_END 0x00        // end byte of a complete record
#define CUT_END_FULL 0x80   // end byte of a record that reached its capacity

typedef struct tagCutLineDescriptor {
    LPSTR pixelRow;   // the pixel row; left at the last pixel written or consumed
    LPSTR lastPixel;  // the row's last byte: pixel row + row size - 1
    WORD recordSize;  // record capacity (encoding) or record length (decoding)
    LPSTR record;     // the record; left just past the last byte read or written
} CutLineDescriptor;

// The descriptor both operations share.
extern CutLineDescriptor cutLine;

// The end byte at which the last DecodeCutLine stopped (0x00 or 0x80), or
// -1 when it stopped at the record's end or the row's end instead.
extern int16_t cutLineEnd;

// Expands one record into pixels. Writes no pixel past pixelsSize bytes and
// reads no record byte past recordLength; it stops at an end byte or at
// whichever bound comes first. The bytes of pixels after the last one
// written keep what they held. Result: the index of the last pixel written
// (pixels written - 1), -1 when nothing was written.
int16_t DecodeCutLine(LPSTR pixels, WORD pixelsSize, LPSTR record, WORD recordLength);

// The codec's fast decoder, for rows decoded apart from the shared
// descriptor (any number of threads may decode at once): the result and
// the pixels 0 to the result that DecodeCutLine gives for the same
// arguments. A packet of up to 16 pixels is one 16-byte store of either
// its literal bytes or its run's value, chosen without a branch; a longer
// one a block fill or copy. Unlike DecodeCutLine it may change the bytes
// after the last pixel written, up to pixelsSize (never one at or past
// it); it reads no record byte past recordLength.
int16_t DecodeCutRow(LPBYTE pixels, WORD pixelsSize, const BYTE* record, WORD recordLength);

// DecodeCutRow of count rows, two at a time in one loop, so that the
// packets of one row are read while those of the other are written:
// lastIndex[k] = DecodeCutRow(pixels[k], pixelsSize, records[k],
// lengths[k]) for each k below count.
void DecodeCutRows(int16_t count, LPBYTE const* pixels, WORD pixelsSize, const BYTE* const* records,
                   const WORD* lengths, int16_t* lastIndex);

// Compresses pixelCount pixels into record. Stops early, with the end byte
// 0x80, once the record holds recordCapacity - 2 bytes or more after a
// stored pixel; the record then decodes to the pixels encoded so far. A row
// of no pixels (pixelCount 0 or less) is the two bytes 00 00. Result: the
// record's length in bytes, end byte included, never above recordCapacity.
// Below a capacity of 3, which no record of a pixel fits: 0 writes nothing;
// 1 or 2 write the end byte alone (00 00 for an empty row when it fits),
// 0x80 when pixels were dropped. The bytes of record after the result, up
// to the capacity, may be written over (short literals are moved in blocks
// of fixed size); nothing is written past the capacity.
WORD EncodeCutLine(LPSTR record, WORD recordCapacity, LPSTR pixels, int16_t pixelCount);

// The same encoding pixel by pixel, in one plain pass: what EncodeCutLine
// does for short rows and for the last packets before the capacity stop,
// and the reference its faster way through a row is tested against.
WORD EncodeCutLinePlain(LPSTR record, WORD recordCapacity, LPSTR pixels, int16_t pixelCount);

// Whether EncodeCutLine surely holds the row of pixelCount pixels whole at
// recordCapacity, found without encoding it: a record takes at most two
// bytes for each run of equal pixels (one pixel alone counting as a run)
// and two for each packet the 127-pixel limit closes, and the encoder
// stops early only at recordCapacity - 2 bytes: TRUE means that it does not
// stop, and ends the record with 0x00. FALSE means only that the row must
// be encoded to tell.
BOOL CutLineSurelyFits(LPCSTR pixels, int16_t pixelCount, WORD recordCapacity);

// Whether the last EncodeCutLine stopped at its capacity before the row's
// last pixel, so that its record (ended with 0x80) holds only the first
// pixels of the row and the rest are lost. A record that reached its
// capacity on the row's last pixel ends with 0x80 too, but keeps every
// pixel: it is not cut.
BOOL EncodedLineIsCut(void);

#endif  // ZENDRY_CORE_CUTCODEC_H
