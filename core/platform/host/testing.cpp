// Qt views of the platform's surfaces: a window's backing surface for the
// test responder, an icon, a window DC over a QImage.
#include <QImage>
#include <map>

#include "../gdi/surface.h"
#include "../testing.h"
#include "../user/wm.h"
#include "qt.h"

namespace zplatform {

QImage IconQImage(HICON icon) {
    const SurfaceBuffer* image = IconImage(icon);
    if (image == nullptr || image->Null())
        return QImage();
    const Surface& s = image->View();
    return QImage(reinterpret_cast<const uchar*>(s.pixels), s.width, s.height,
                  static_cast<qsizetype>(s.stride), QImage::Format_ARGB32);
}

HDC CreateWindowDC(HWND hwnd, QImage* image, const QRect& clip) {
    if (image == nullptr || image->isNull())
        return 0;
    switch (image->format()) {
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
            break;
        default:
            return 0;
    }
    const Surface surface{image->width(), image->height(),
                          static_cast<size_t>(image->bytesPerLine()),
                          reinterpret_cast<Pixel*>(image->bits())};
    return CreateWindowDC(hwnd, surface, Rect{clip.x(), clip.y(), clip.width(), clip.height()});
}

}  // namespace zplatform

namespace zplatform::testing {

const QImage* WindowImage(HWND hwnd) {
    // One image per window, remade at every call over the surface's current
    // pixels (not copied).
    static std::map<HWND, QImage> images;
    const Surface s = WindowSurface(hwnd);
    if (s.Null()) {
        images.erase(hwnd);
        return nullptr;
    }
    QImage& image = images[hwnd];
    image = SurfaceImage(s);
    return &image;
}

}  // namespace zplatform::testing
