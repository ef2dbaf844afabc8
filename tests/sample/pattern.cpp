// The sample's pattern: cells of 5 x 3 pixels whose colour index steps
// along each row of cells and again from one row of cells to the next, so
// that every colour of a 2- or 16-colour display shows and a 256-grey
// display gets a spread of levels.
#include "sample.h"

int16_t PatternIndex(int16_t x, int16_t y, int16_t levels) {
    int16_t cell;

    cell = (int16_t)(x / 5 + 9 * (y / 3));
    if (levels > 16)
        cell = (int16_t)(cell * 4 + 3);
    if (levels <= 0)
        return 0;
    return (int16_t)(cell % levels);
}

int16_t RowBytes(int16_t width, int16_t bitsPixel) {
    return (int16_t)((((LONG)width * bitsPixel + 15) / 16) * 2);
}

void FillPattern(LPSTR bits, int16_t planes, int16_t bitsPixel) {
    int16_t rowBytes, levels, plane, x, y, index, bit, shift;
    LONG planeBytes;
    BYTE FAR* row;

    rowBytes = RowBytes(PATTERN_WIDTH, bitsPixel);
    planeBytes = (LONG)rowBytes * PATTERN_HEIGHT;
    levels = (int16_t)(planes * bitsPixel >= 8 ? 256 : 1 << (planes * bitsPixel));
    for (plane = 0; plane < planes; plane++) {
        for (y = 0; y < PATTERN_HEIGHT; y++) {
            row = (BYTE FAR*)bits + plane * planeBytes + (LONG)y * rowBytes;
            for (x = 0; x < rowBytes; x++)
                row[x] = 0;
            for (x = 0; x < PATTERN_WIDTH; x++) {
                index = PatternIndex(x, y, levels);
                // This plane's share of the index, bitsPixel bits wide.
                index = (int16_t)((index >> (plane * bitsPixel)) & ((1 << bitsPixel) - 1));
                bit = (int16_t)(x * bitsPixel);
                shift = (int16_t)(8 - bitsPixel - bit % 8);
                if (shift < 0)
                    continue;  // only 1, 2, 4 and 8 bits pack into bytes
                row[bit / 8] = (BYTE)(row[bit / 8] | (index << shift));
            }
        }
    }
}
