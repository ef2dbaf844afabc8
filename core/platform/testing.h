// The test responder (responder.h) with the Qt host's view of what a paint
// drew. Program tests include this; the platform's own files include
// responder.h.
#ifndef ZENDRY_PLATFORM_TESTING_H
#define ZENDRY_PLATFORM_TESTING_H

#include <QImage>

#include "kernel/testing.h"
#include "responder.h"

namespace zplatform::testing {

// The backing image of a window's client area, as the Qt driver shows it,
// as a QImage of the same pixels, valid until the next call for the window;
// nullptr for an unknown window (or one the driver shows nothing of).
const QImage* WindowImage(HWND hwnd);

}  // namespace zplatform::testing

#endif  // ZENDRY_PLATFORM_TESTING_H
