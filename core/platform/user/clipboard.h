// The clipboard seen from the rest of the platform.
#ifndef ZENDRY_PLATFORM_USER_CLIPBOARD_H
#define ZENDRY_PLATFORM_USER_CLIPBOARD_H

#include <QByteArray>
#include <QImage>
#include <QString>

namespace zplatform {

enum class ImageResult { None, Refused, Found };

// One encoding of another program's image, as the clipboard offers it under
// an "image/..." type ("image/png", "image/bmp"), decoded: None when the
// bytes are not an image of that type, Refused when the image is larger
// than any picture of this system can be (nothing is decoded then).
// GetClipboardData makes its bitmap of the image with BitmapFromImage.
ImageResult DecodeClipboardImage(const QByteArray& bytes, const QString& mimeType, QImage* out);

// Closes the clipboard and frees the bitmaps it holds (the one a program
// handed over and the one made from another program's image). Called by
// ResetGdi; the system clipboard's content is left as it is.
void ResetClipboard();

}  // namespace zplatform

#endif  // ZENDRY_PLATFORM_USER_CLIPBOARD_H
