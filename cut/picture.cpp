// The picture buffer and its pixel packing: the picture format taken from
// the display, the conversion modes that turn CUT pixel values into bitmap
// pixel values, and the routines that pack a row into the buffer and unpack
// it again. Rows of packed pixels run from the most significant bits of a
// byte, and every row starts at an even offset, as the scan lines of a
// device-dependent bitmap do.
#include "cut.h"

#include <string.h>

#include "messages.h"

void ReadDeviceFormat(void) {
    HDC hdc;

    hdc = GetDC(hwndMain);
    GetTextMetrics(hdc, &textMetrics);
    deviceColors = GetDeviceCaps(hdc, NUMCOLORS);
    picBitsPerPixel = GetDeviceCaps(hdc, BITSPIXEL);
    picPlanes = GetDeviceCaps(hdc, PLANES);
    // The buffer's layout knows 1 to 8 bits per pixel: a display that
    // reports anything else is taken as one plane of one bit per pixel.
    if (picBitsPerPixel < 1 || picBitsPerPixel > 8)
        picBitsPerPixel = 1;
    if (picPlanes < 1)
        picPlanes = 1;
    pixelsPerByte = (int16_t)(8 / picBitsPerPixel);
    clientWidth = GetDeviceCaps(hdc, HORZRES);
    ReleaseDC(hwndMain, hdc);
}

void SetPixelMask(void) {
    pixelMask = (int16_t)((WORD)0xFFFF >> (16 - picBitsPerPixel));
}

// The divisor of Mode B: the display's colours. A display that reports
// none has as many as its bits per pixel and planes can tell apart.
static int16_t ModeBDivisor(void) {
    int16_t bits;

    if (deviceColors > 0)
        return deviceColors;
    bits = (int16_t)(picBitsPerPixel * picPlanes);
    if (bits > 8)
        bits = 8;
    return (int16_t)(1 << bits);
}

// Mode B's value of every byte for the divisor it was made for.
static BYTE modeBValues[256];
static int16_t modeBValuesDivisor = 0;

void MapPixels(LPBYTE row, int16_t lastIndex) {
    int16_t divisor;
    int16_t i;

    switch (convMode) {
        case IDM_MODEA:
            for (i = 0; i <= lastIndex; i++)
                row[i] = (BYTE)(row[i] != 0 ? 1 : 0);
            break;
        case IDM_MODEB:
            divisor = ModeBDivisor();
            if (modeBValuesDivisor != divisor) {
                for (i = 0; i < 256; i++)
                    modeBValues[i] = (BYTE)(i % divisor);
                modeBValuesDivisor = divisor;
            }
            for (i = 0; i <= lastIndex; i++)
                row[i] = modeBValues[row[i]];
            break;
        case IDM_MODEC:
            for (i = 0; i <= lastIndex; i++)
                row[i] = (BYTE)(row[i] >= 128 ? 1 : 0);
            break;
        default:
            if (lastIndex >= 0)
                ShowError(IDS_INTERNAL_ERROR);
            break;
    }
}

// Whether every value MapPixels gives is 0 or 1.
static BOOL MapsToBits(void) {
    return convMode == IDM_MODEA || convMode == IDM_MODEC ||
           (convMode == IDM_MODEB && ModeBDivisor() <= 2);
}

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define PACK_BY_WORDS 1
// Eight pixels of 0 or 1, the first in the lowest byte, gathered into one
// byte with the first pixel in its top bit.
static BYTE GatherBits(const BYTE* pixels) {
    uint64_t word;

    memcpy(&word, pixels, 8);
    return (BYTE)((word * 0x8040201008040201ULL) >> 56);
}

// Each byte's eight bits spread over eight bytes of 0 or 1, the top bit
// first.
static uint64_t spreadBits[256];
static BOOL spreadBitsMade = FALSE;

static void SpreadBits(BYTE value, LPBYTE pixels) {
    int16_t v;
    int16_t k;

    if (!spreadBitsMade) {
        for (v = 0; v < 256; v++) {
            uint64_t word = 0;
            for (k = 0; k < 8; k++)
                word |= (uint64_t)((v >> (7 - k)) & 1) << (8 * k);
            spreadBits[v] = word;
        }
        spreadBitsMade = TRUE;
    }
    memcpy(pixels, &spreadBits[value], 8);
}
#endif

// A mapped value is shifted into its pixel's bits without being cut to the
// pixel's width first: a value wider than a pixel (Mode B on a display with
// planes) sets bits of the pixels before it in the same byte.
int16_t PackLine(LPBYTE dest, LPBYTE row, int16_t lastIndex) {
    int16_t count = 0;
    int16_t slot = (int16_t)(pixelsPerByte - 1);
    LPBYTE q = dest;
    int16_t i;

    *q = 0;
    MapPixels(row, lastIndex);
    i = 0;
    // Whole bytes at once where the format allows: eight pixels of one bit,
    // or one pixel of eight bits.
    if (picBitsPerPixel == 8) {
        for (; i <= lastIndex; i++)
            *q++ = row[i];
        *q = 0;
        count = i;
    }
#if PACK_BY_WORDS
    else if (pixelsPerByte == 8 && picBitsPerPixel == 1 && MapsToBits()) {
        for (; lastIndex - i >= 7; i = (int16_t)(i + 8)) {
            *q++ = GatherBits(row + i);
            count++;
        }
        *q = 0;
    }
#endif
    for (; i <= lastIndex; i++) {
        *q |= (BYTE)(row[i] << (slot * picBitsPerPixel));
        slot--;
        if (slot < 0) {
            slot = (int16_t)(pixelsPerByte - 1);
            count++;
            q++;
            *q = 0;
        }
    }
    if (slot != pixelsPerByte - 1)
        count++;
    return count != 0 ? count : 1;
}

int16_t UnpackLine(LPBYTE src, LPBYTE row, int16_t lastIndex) {
    int16_t count = 0;
    int16_t slot = (int16_t)(pixelsPerByte - 1);
    LPBYTE q = src;
    int16_t i = 0;

    if (picBitsPerPixel == 8) {
        for (; i <= lastIndex; i++)
            row[i] = (BYTE)(*q++ & pixelMask);
        count = i;
    }
#if PACK_BY_WORDS
    else if (pixelsPerByte == 8 && picBitsPerPixel == 1 && pixelMask == 1) {
        for (; lastIndex - i >= 7; i = (int16_t)(i + 8)) {
            SpreadBits(*q++, row + i);
            count++;
        }
    }
#endif
    for (; i <= lastIndex; i++) {
        row[i] = (BYTE)((*q >> (slot * picBitsPerPixel)) & pixelMask);
        slot--;
        if (slot < 0) {
            slot = (int16_t)(pixelsPerByte - 1);
            count++;
            q++;
        }
    }
    if (slot != pixelsPerByte - 1)
        count++;
    return count != 0 ? count : 1;
}

LONG NextRowOffset(LONG position, int16_t rowBytes) {
    if ((position + rowBytes) & 1)
        rowBytes++;
    return position + rowBytes;
}

// ((picWidth + 15) / pixelsPerByte) x planes x picHeight, in 32 bits. A
// size beyond what 32 bits hold is given as the largest: no block is that
// large, so its allocation fails as when memory is short.
LONG PictureBufferSize(int16_t planes) {
    int64_t size;

    if (pixelsPerByte < 1 || planes < 1 || picWidth < 1 || picHeight < 1)
        return 0;
    size = (int64_t)((picWidth + 15) / pixelsPerByte) * planes * picHeight;
    return size > 0x7FFFFFFF ? (LONG)0x7FFFFFFF : (LONG)size;
}

void DiscardPicture(BOOL locked) {
    if (hPicture != 0) {
        if (locked)
            GlobalUnlock(hPicture);
        GlobalFree(hPicture);
        hPicture = 0;
    }
    picWidth = 0;
    picHeight = 0;
}

void ForgetPicture(BOOL locked) {
    DiscardPicture(locked);
    SetTitle(NULL);
    LoadString(hInstance, IDS_CUT_DEFAULT_NAME, currentFileName, FILENAME_SIZE);
}

BOOL ReplacePictureBuffer(int16_t planes) {
    LONG size;

    if (hPicture != 0) {
        GlobalFree(hPicture);
        hPicture = 0;
    }
    size = PictureBufferSize(planes);
    LockSegment((WORD)-1);
    hPicture = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (DWORD)size);
    UnlockSegment((WORD)-1);
    return hPicture != 0;
}

// The bitmap of the picture as colorSetting asks for it, made from the
// locked buffer's bits with the data segment locked: under Color the
// picture's planes and bits per pixel, under Monochrome one plane of one
// bit. A buffer filled under Monochrome on a display with several planes
// is too small for a Color bitmap of every plane; the bitmap then has as
// many planes as the buffer holds whole, so nothing is read past its end.
HBITMAP MakePictureBitmap(LPSTR bits) {
    BYTE planes = 1;
    BYTE bitsPixel = 1;
    LONG planeBytes;
    LONG planesHeld;
    HBITMAP hbm;

    if (colorSetting == IDM_COLOR) {
        planes = (BYTE)picPlanes;
        bitsPixel = (BYTE)picBitsPerPixel;
        planeBytes = (((LONG)picWidth * bitsPixel + 15) / 16) * 2 * picHeight;
        if (planeBytes > 0) {
            planesHeld = (LONG)(GlobalSize(hPicture) / (DWORD)planeBytes);
            if (planesHeld < planes)
                planes = (BYTE)(planesHeld > 0 ? planesHeld : 1);
        }
    }
    LockSegment((WORD)-1);
    hbm = CreateBitmap(picWidth, picHeight, planes, bitsPixel, bits);
    UnlockSegment((WORD)-1);
    return hbm;
}
