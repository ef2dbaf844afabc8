// Qt views of what the platform shows, for the tests: a window's backing
// image as the host shows it, an icon, bitmaps as images and back, a window
// DC over a QImage. They are made of the test responder's plain views.
#include <QImage>
#include <map>

#include "responder.h"
#include "host.h"
#include "qt.h"

namespace zplatform {

QImage IconQImage(HICON icon) {
    return ViewImage(testing::IconPixels(icon));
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
    return testing::PixelsDC(hwnd, surface, Rect{clip.x(), clip.y(), clip.width(), clip.height()});
}

bool BitmapToImage(HBITMAP hbm, QImage* out) {
    IndexedImage image;
    if (out == nullptr || !testing::BitmapPixels(hbm, &image))
        return false;
    QImage shown = IndexedToImage(std::move(image));
    if (shown.isNull())
        return false;
    *out = std::move(shown);
    return true;
}

HBITMAP BitmapFromImage(const QImage& image) {
    return testing::MakeBitmap([&image](ImageRowSink& sink) { return ImageToSink(image, sink); });
}

}  // namespace zplatform

namespace zplatform::testing {

const QImage* WindowImage(HWND hwnd) {
    // One image per window, remade at every call over the pixels the client
    // area shows now (not copied).
    static std::map<HWND, QImage> images;
    const QImage shown = host::ClientImage(hwnd);
    if (shown.isNull()) {
        images.erase(hwnd);
        return nullptr;
    }
    QImage& image = images[hwnd];
    image = shown;
    return &image;
}

}  // namespace zplatform::testing
