// Qt's keys as the platform's virtual keys.
#ifndef ZENDRY_PLATFORM_HOST_KEYS_H
#define ZENDRY_PLATFORM_HOST_KEYS_H

#include "windows.h"

namespace zplatform::host {

// The virtual key of a Qt key (Qt::Key); `keypad` for a key of the numeric
// keypad. 0 for a key the platform has no virtual key for.
WORD VirtualKeyFromQt(int key, bool keypad);

}  // namespace zplatform::host

#endif  // ZENDRY_PLATFORM_HOST_KEYS_H
