// The test responder (responder.h) with the Qt host's view of what a paint
// drew. Program tests include this; the platform's own files include
// responder.h.
#ifndef ZENDRY_PLATFORM_TESTING_H
#define ZENDRY_PLATFORM_TESTING_H

#include <QImage>

#include "kernel/testing.h"
#include "responder.h"

namespace zplatform::testing {

// The backing surface of a window's client area as a QImage of the same
// pixels, valid until the next call for the window; nullptr for an unknown
// window.
const QImage* WindowImage(HWND hwnd);

}  // namespace zplatform::testing

#endif  // ZENDRY_PLATFORM_TESTING_H
