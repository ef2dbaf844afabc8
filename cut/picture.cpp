// The picture buffer and its pixel packing: the picture format taken from
// the display, the conversion modes that turn CUT pixel values into bitmap
// pixel values, and the routines that pack a row into the buffer and unpack
// it again. Rows of packed pixels run from the most significant bits of a
// byte, and every row starts at an even offset, as the scan lines of a
// device-dependent bitmap do.
#include "cut.h"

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
            for (i = 0; i <= lastIndex; i++)
                row[i] = (BYTE)(row[i] % divisor);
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
    for (i = 0; i <= lastIndex; i++) {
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
    int16_t i;

    for (i = 0; i <= lastIndex; i++) {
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
