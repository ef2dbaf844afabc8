// The drawing services' own objects: bitmaps, brushes, pens, fonts and
// device contexts, their handle tables, and the pixel routines every
// operation on bitmap bits shares. Only gdi/ and the clipboard include this.
#ifndef ZENDRY_PLATFORM_GDI_GDIOBJECTS_H
#define ZENDRY_PLATFORM_GDI_GDIOBJECTS_H

#include <cstddef>
#include <cstdint>
#include <memory>

#include "handles.h"
#include "plain.h"
#include "windows.h"

namespace zplatform {

// The largest bitmap in bytes is kBitmapCeiling (plain.h).
// The largest width or height of a bitmap.
constexpr int kBitmapMaxSide = 32767;

// Bytes in one row of one plane: rows are word-aligned.
constexpr size_t BitmapWidthBytes(int width, int bitsPixel) {
    return ((static_cast<size_t>(width) * static_cast<size_t>(bitsPixel) + 15) / 16) * 2;
}

// True when a bitmap of this shape can exist (format and size); *bytes gets
// its size in bytes.
bool BitmapShapeAllowed(long width, long height, long planes, long bitsPixel, size_t* bytes);

struct Bitmap {
    int width = 0;
    int height = 0;
    int planes = 0;
    int bitsPixel = 0;
    size_t widthBytes = 0;
    size_t size = 0;  // planes * height * widthBytes
    // The bits: the bitmap's own, or the bytes of the global block it was
    // made from, shared until the bitmap is first written to (MakeOwn).
    std::shared_ptr<const uint8_t> shared;
    std::unique_ptr<uint8_t[]> own;
    bool stock = false;  // the default bitmap of memory DCs; never deleted
    HDC selectedInto = 0;

    const uint8_t* Bits() const { return own ? own.get() : shared.get(); }
    // The bits to write to, copied from shared bytes first; nullptr when
    // there is no memory for the copy (the write is then left undone).
    uint8_t* WritableBits();

    // A row to write to: only after WritableBits gave the bits.
    uint8_t* WritableRow(int plane, int y) {
        return own.get() + (static_cast<size_t>(plane) * height + y) * widthBytes;
    }
    const uint8_t* Row(int plane, int y) const {
        return Bits() + (static_cast<size_t>(plane) * height + y) * widthBytes;
    }
    bool Monochrome() const { return planes == 1 && bitsPixel == 1; }
};

struct Brush {
    COLORREF color = 0;
    bool hollow = false;
    bool stock = false;
};

struct Pen {
    COLORREF color = 0;
    bool hollow = false;
    bool stock = false;
};

struct Font {
    bool stock = true;
};

struct DeviceContext {
    // Window DCs draw into a window's backing image; memory DCs into the
    // selected bitmap.
    bool window = false;
    HWND hwnd = 0;
    Surface surface;
    Rect clip;   // window DCs: client coordinates, already within the surface
    Rect dirty;  // window DCs: what was drawn

    HBITMAP bitmap = 0;  // memory DCs
    HBRUSH brush = 0;
    HPEN pen = 0;
    HFONT font = 0;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int16_t bkMode = OPAQUE;
    int16_t posX = 0;
    int16_t posY = 0;
};

// The tables. Creating them never fails; ResetGdi empties them.
HandleTable<Bitmap, HandleKind::Bitmap>& Bitmaps();
HandleTable<Brush, HandleKind::Brush>& Brushes();
HandleTable<Pen, HandleKind::Pen>& Pens();
HandleTable<Font, HandleKind::Font>& Fonts();
HandleTable<DeviceContext, HandleKind::DC>& DCs();

Bitmap* FindBitmap(HANDLE h);
DeviceContext* FindDC(HANDLE h);

// A new bitmap of the given shape, its bits zero. 0 when the shape is not
// allowed or memory is short.
HBITMAP NewBitmap(int width, int height, int planes, int bitsPixel);

// The bitmap a memory DC draws into; nullptr for a window DC.
Bitmap* SelectedBitmap(const DeviceContext& dc);

// Colour indices of n pixels of row y starting at pixel x (all inside the
// bitmap). Bit p of a 1-bit pixel's index comes from plane p; wider pixels
// put plane p's value at bits p * bitsPixel and up (only the low 8 bits of
// an index are kept).
void ReadIndices(const Bitmap& bm, int x, int y, int n, uint8_t* out);
// The inverse: writes n indices into row y from pixel x.
void WriteIndices(Bitmap& bm, int x, int y, int n, const uint8_t* in);
// Screen colours of n pixels of row y from pixel x.
void ReadColors(const Bitmap& bm, int x, int y, int n, Pixel* out, uint8_t* scratch);

// Copies a w x h block of pixels from src (at sx, sy) to dst (at dx, dy),
// both inside their bitmaps (src and dst may be the same bitmap). The same
// format copies the bits; another format goes through the colours.
void CopyPixels(Bitmap& dst, int dx, int dy, const Bitmap& src, int sx, int sy, int w, int h);

// The colour a pixel index stands for in a bitmap of this format: a 1-plane
// 1-bit bitmap is black and white; every other format goes through the
// emulated display's palette, indices past its end wrapping round.
Pixel IndexColor(int planes, int bitsPixel, unsigned index);
// The index in a bitmap of this format whose colour is nearest (1 bit:
// threshold on luminance; grey ramp: luminance; otherwise the nearest
// palette colour among the indices the format can hold).
uint8_t NearestIndex(int planes, int bitsPixel, Pixel color);

Pixel ColorRefToRgb(COLORREF c);

// Records a text drawn into a window DC for the test responder (testing.cpp);
// only test builds keep the record.
#ifdef ZENDRY_TEST_BUILD
void RecordTextDrawn(HWND hwnd, int x, int y, const char* text, int count);
void ForgetTextsDrawn();
#else
inline void RecordTextDrawn(HWND, int, int, const char*, int) {}
inline void ForgetTextsDrawn() {}
#endif

}  // namespace zplatform

#endif  // ZENDRY_PLATFORM_GDI_GDIOBJECTS_H
