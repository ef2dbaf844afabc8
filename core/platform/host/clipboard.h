// The Qt driver's clipboard: the system clipboard's image, offered as PNG
// and BMP when this process puts one there, decoded (PNG first) when
// another program did.
#ifndef ZENDRY_PLATFORM_HOST_CLIPBOARD_H
#define ZENDRY_PLATFORM_HOST_CLIPBOARD_H

#include "../driver.h"

namespace zplatform::host {

bool ClipboardReachable();
ClipboardContent ClipboardContentNow();
void ClipboardClear();
void ClipboardPutImage(IndexedImage image);
bool ClipboardOffersImage();
ClipboardImageResult ClipboardReadImage(ImageRowSink& sink);

}  // namespace zplatform::host

#endif  // ZENDRY_PLATFORM_HOST_CLIPBOARD_H
