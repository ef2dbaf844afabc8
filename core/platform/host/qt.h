// What the Qt driver's files share, and the Qt forms of the platform's
// plain data that they (and the program tests) work with: the system font,
// texts in the platform's character set as Qt text, the widgets the driver
// made for windows, images and bitmaps as QImage.
#ifndef ZENDRY_PLATFORM_HOST_QT_H
#define ZENDRY_PLATFORM_HOST_QT_H

#include <QFont>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include "driver.h"

namespace zplatform {

// The Qt driver, set by Start once a QApplication runs.
const HostDriver& QtDriver();

// The font every text is drawn with (TextOut, dialogs, menus measure with it).
const QFont& SystemFont();
// The font dialogs are laid out and drawn with: the system font.
QFont DialogFont();

// A text in the platform's 8-bit Western character set as Qt text: count
// characters (no terminator needed); a negative count reads up to the zero.
QString TextFromAnsi(const char* text, int count);

// The Qt widget the driver made for a window (a top-level window, a dialog
// or a control); nullptr when it made none or the window is gone.
QWidget* QtWidget(HWND hwnd);

inline QRect ToQRect(const Rect& r) {
    return QRect(r.x, r.y, r.width, r.height);
}

// A surface as a QImage of the same pixels, not copied.
inline QImage SurfaceImage(const Surface& s) {
    if (s.Null())
        return QImage();
    return QImage(reinterpret_cast<uchar*>(s.pixels), s.width, s.height,
                  static_cast<qsizetype>(s.stride), QImage::Format_RGB32);
}

// An image handed to the host as a read-only QImage of the same pixels, not
// copied; a null image for a null view.
inline QImage ViewImage(const ImageView& v) {
    if (v.Null())
        return QImage();
    return QImage(reinterpret_cast<const uchar*>(v.pixels), v.width, v.height,
                  static_cast<qsizetype>(v.stride),
                  v.format == PixelFormat::Argb32 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

// An icon's image (ARGB, transparent where the background shows), its
// pixels not copied; a null image for a handle that is not an icon.
QImage IconQImage(HICON icon);

// A window DC drawing into an image of 32-bit pixels (RGB32, ARGB32 or
// premultiplied ARGB32),
// clipped to `clip`; 0 for any other image. The image must outlive the DC.
HDC CreateWindowDC(HWND hwnd, QImage* image, const QRect& clip);

// Rectangles compare with Qt's as the same pixels (every empty one alike).
inline bool operator==(const Rect& a, const QRect& b) {
    return (a.Empty() && b.isEmpty()) || ToQRect(a) == b;
}

// A bitmap as an image a person sees (palette colours; 1 bit: 0 black, 1
// white); false for a handle that is not a bitmap.
bool BitmapToImage(HBITMAP hbm, QImage* out);
// An indexed image as a QImage that owns its bits (1 bit: Format_Mono;
// else Format_Indexed8).
QImage IndexedToImage(IndexedImage image);
// An image turned into a bitmap of the emulated display's format (1 bit:
// luminance threshold; 16 colours: nearest palette colour; 256 greys:
// luminance). 0 when the image is larger than any picture can be.
HBITMAP BitmapFromImage(const QImage& image);
// Hands an image to the sink row by row as 0xAARRGGBB pixels; other
// formats are converted a band of rows at a time, so memory stays bounded.
// False when the sink could not take it.
bool ImageToSink(const QImage& image, ImageRowSink& sink);

namespace testing {

// The backing image of a window's client area, as the Qt driver shows it,
// as a QImage of the same pixels, valid until the next call for the window;
// nullptr for an unknown window (or one the driver shows nothing of).
const QImage* WindowImage(HWND hwnd);

}  // namespace testing

}  // namespace zplatform

#endif  // ZENDRY_PLATFORM_HOST_QT_H
