// Another program's image on the clipboard, pasted: the first byte picks the
// emulated display and the type the bytes are offered as, the rest are the
// bytes. They are decoded as GetClipboardData decodes them; the bitmap made
// of an image has its size and the display's format, and its bits can be
// read back whole.
#include <stdlib.h>

#include <vector>

#include "fuzz.h"
#include "gdi/surface.h"
#include "host/clipboard.h"
#include "host/qt.h"
#include "windows.h"

using zfuzz::Check;

int FuzzPaste(const uint8_t* data, size_t size) {
    zfuzz::StartPlatform();
    if (size < 1)
        return 0;
    static const char* const displays[3] = {"mono", "ega", "vga256"};
    static const char* const types[4] = {"image/png", "image/bmp", "image/gif",
                                         "image/x-portable-graymap"};
    setenv("ZENDRY_DISPLAY", displays[data[0] % 3], 1);
    const QString type = QString::fromLatin1(types[(data[0] / 3) % 4]);
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1),
                           static_cast<qsizetype>(size - 1));

    if (zfuzz::DeclaresLargeImage(data + 1, size - 1, type.mid(6).toLatin1().constData()))
        return 0;

    QImage image;
    const zplatform::ImageResult decoded =
        zplatform::DecodeClipboardImage(bytes, type, zplatform::PictureSizeAllowed, &image);
    Check(decoded != zplatform::ImageResult::Found || !image.isNull());
    if (decoded != zplatform::ImageResult::Found || zfuzz::IsLargeImage(image.size()))
        return 0;
    // What GetClipboardData does with the image.
    HBITMAP hbm = zplatform::BitmapFromImage(image);
    Check(hbm != 0);
    BITMAP info{};
    Check(GetObject(hbm, sizeof info, reinterpret_cast<LPSTR>(&info)) == sizeof info);
    const int planes = data[0] % 3 == 1 ? 4 : 1;
    const int bitsPixel = data[0] % 3 == 2 ? 8 : 1;
    Check(info.bmPlanes == planes && info.bmBitsPixel == bitsPixel);
    Check(info.bmWidth == image.width() && info.bmHeight == image.height());
    Check(info.bmWidthBytes % 2 == 0 && info.bmWidthBytes * 8 >= info.bmWidth * bitsPixel);
    const LONG total = (LONG)info.bmWidthBytes * info.bmHeight * info.bmPlanes;
    std::vector<char> bits(static_cast<size_t>(total) + 1);
    Check(GetBitmapBits(hbm, total + 1, bits.data()) == total);
    Check(DeleteObject(hbm) != 0);
    return 0;
}
