// What the program tests see of the platform: the test responder
// (responder.h), the kernel's test hooks, and the Qt host's views of what a
// paint drew (host/qt.h: WindowImage and the images of bitmaps and icons).
#ifndef ZENDRY_TESTS_SUPPORT_TESTING_H
#define ZENDRY_TESTS_SUPPORT_TESTING_H

#include "host/qt.h"
#include "kernel/testhooks.h"
#include "responder.h"

#endif  // ZENDRY_TESTS_SUPPORT_TESTING_H
