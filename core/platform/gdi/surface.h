// What the window manager (user/, host/) and the drawing services (gdi/)
// give each other. Nothing outside the platform includes this.
#ifndef ZENDRY_PLATFORM_GDI_SURFACE_H
#define ZENDRY_PLATFORM_GDI_SURFACE_H

#include <QFont>
#include <QImage>
#include <QRect>
#include <QRgb>
#include <QString>

#include "../windows.h"

namespace zplatform {

// ---- provided by gdi/ -------------------------------------------------------

// The emulated display, chosen by ZENDRY_DISPLAY (ega, the default; mono;
// vga256). HORZRES/VERTRES come from the real screen.
struct DisplayFormat {
    int planes;
    int bitsPixel;
    int colors;
    const QRgb* palette;  // `colors` entries
};
const DisplayFormat& Display();

// A device context drawing into a window's backing image, clipped to `clip`
// (client coordinates). `surface` must outlive the DC.
HDC CreateWindowDC(HWND hwnd, QImage* surface, const QRect& clip);
// Ends a DC made by CreateWindowDC; false for any other handle.
bool ReleaseWindowDC(HDC hdc);
// The rectangle a window DC drew into since it was made (for SurfaceChanged).
QRect DirtyRect(HDC hdc);

// The font every text is drawn with (TextOut, dialogs, menus measure with it).
const QFont& SystemFont();

// A bitmap as an image a person sees (palette colours; 1 bit: 0 black, 1
// white); false for a handle that is not a bitmap.
bool BitmapToImage(HBITMAP hbm, QImage* out);
// An image turned into a bitmap of the emulated display's format (1 bit:
// luminance threshold; 16 colours: nearest palette colour; 256 greys:
// luminance). 0 when the image is larger than any picture can be.
HBITMAP BitmapFromImage(const QImage& image);

// A text in the platform's 8-bit Western character set as Qt text: count
// characters (no terminator needed); a negative count reads up to the zero.
QString TextFromAnsi(const char* text, int count);

// Frees every drawing object (DCs, bitmaps, brushes, pens) and the
// clipboard's state; the platform's Reset calls it.
void ResetGdi();

// ---- provided by user/ ------------------------------------------------------

// The backing image of a window's client area; nullptr for an unknown window.
QImage* WindowSurface(HWND hwnd);
// Part of the backing image has changed: show it on the screen.
void SurfaceChanged(HWND hwnd, const QRect& rect);

}  // namespace zplatform

#endif  // ZENDRY_PLATFORM_GDI_SURFACE_H
