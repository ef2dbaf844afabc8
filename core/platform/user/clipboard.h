// The clipboard seen from the rest of the platform.
#ifndef ZENDRY_PLATFORM_USER_CLIPBOARD_H
#define ZENDRY_PLATFORM_USER_CLIPBOARD_H

namespace zplatform {

// Closes the clipboard and frees the bitmaps it holds (the one a program
// handed over and the one made from another program's image). Called by
// Reset before the drawing objects go; the system clipboard's content is
// left as it is.
void ResetClipboard();

}  // namespace zplatform

#endif  // ZENDRY_PLATFORM_USER_CLIPBOARD_H
