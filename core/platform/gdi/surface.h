// What the drawing services (gdi/) give the window manager (user/) and the
// host drivers (host/). Nothing outside the platform includes this.
#ifndef ZENDRY_PLATFORM_GDI_SURFACE_H
#define ZENDRY_PLATFORM_GDI_SURFACE_H

#include <cstdint>
#include <vector>

#include "driver.h"
#include "plain.h"
#include "windows.h"

namespace zplatform {

// ---- provided by gdi/ -------------------------------------------------------

// The emulated display, chosen by ZENDRY_DISPLAY (ega, the default; mono;
// vga256). HORZRES/VERTRES come from the real screen.
struct DisplayFormat {
    int planes;
    int bitsPixel;
    int colors;
    const Pixel* palette;  // `colors` entries
};
const DisplayFormat& Display();

// A device context drawing into a window's backing image, clipped to `clip`
// (client coordinates). `surface` must outlive the DC.
HDC CreateWindowDC(HWND hwnd, const Surface& surface, const Rect& clip);
// Ends a DC made by CreateWindowDC; false for any other handle.
bool ReleaseWindowDC(HDC hdc);
// The rectangle a window DC drew into since it was made.
Rect DirtyRect(HDC hdc);

// A bitmap as an image a person sees (palette colours; 1 bit: 0 black, 1
// white, 1-bit rows as the bitmap keeps them); false for a handle that is
// not a bitmap or when memory is short.
bool BitmapToIndexed(HBITMAP hbm, IndexedImage* out);

// Builds a bitmap of the emulated display's format from an image given row
// by row (1 bit: luminance threshold; 16 colours: nearest palette colour;
// 256 greys: luminance; transparent pixels over white).
class BitmapBuilder {
  public:
    // 0 when the image is larger than any picture can be or memory is short.
    HBITMAP Begin(int width, int height);
    // Row y (0xAARRGGBB); `opaque` ignores the alpha.
    void Row(int y, const Pixel* pixels, bool opaque = false);
    // The bitmap made; 0 when none was.
    HBITMAP Take();
    ~BitmapBuilder();

  private:
    HBITMAP hbm_ = 0;
    int width_ = 0;
    Pixel last_ = 0;
    uint8_t lastIndex_ = 0;
    bool haveLast_ = false;
    std::vector<uint8_t> indices_;
};

// True when a picture of width x height can be a bitmap of the emulated
// display's format: larger images are refused, as the platform refuses
// memory.
bool PictureSizeAllowed(int width, int height);

// A bitmap of the emulated display's format made from an image decoded row
// by row (the clipboard's): an image too large for any picture is refused
// from its encoded size, before it is decoded.
class BitmapSink : public ImageRowSink {
  public:
    bool Allowed(int width, int height) override { return PictureSizeAllowed(width, height); }
    bool Begin(int width, int height) override { return builder_.Begin(width, height) != 0; }
    void Row(int y, const Pixel* pixels, bool opaque) override { builder_.Row(y, pixels, opaque); }
    // The bitmap made; 0 when none was.
    HBITMAP Take() { return builder_.Take(); }

  private:
    BitmapBuilder builder_;
};

// Frees every drawing object (DCs, bitmaps, brushes, pens); the platform's
// Reset calls it.
void ResetGdi();

}  // namespace zplatform

#endif  // ZENDRY_PLATFORM_GDI_SURFACE_H
