// The Qt driver's clipboard: the system clipboard's image, offered as PNG
// and BMP when this process puts one there, decoded (PNG first) when
// another program did.
#ifndef ZENDRY_PLATFORM_HOST_CLIPBOARD_H
#define ZENDRY_PLATFORM_HOST_CLIPBOARD_H

#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>

#include "driver.h"

namespace zplatform {

enum class ImageResult { None, Refused, Found };

// One encoding of another program's image, as the clipboard offers it under
// an "image/..." type ("image/png", "image/bmp"), decoded: None when the
// bytes are not an image of that type, Refused when `allowed` refuses its
// size (read before anything is decoded, and the decoded size again).
// GetClipboardData refuses what no picture of this system can be
// (PictureSizeAllowed) and makes its bitmap of the image as BitmapFromImage
// does.
ImageResult DecodeClipboardImage(const QByteArray& bytes, const QString& mimeType,
                                 const std::function<bool(int width, int height)>& allowed,
                                 QImage* out);

}  // namespace zplatform

namespace zplatform::host {

bool ClipboardReachable();
ClipboardContent ClipboardContentNow();
void ClipboardClear();
void ClipboardPutImage(IndexedImage image);
bool ClipboardOffersImage();
ClipboardImageResult ClipboardReadImage(ImageRowSink& sink);

}  // namespace zplatform::host

#endif  // ZENDRY_PLATFORM_HOST_CLIPBOARD_H
