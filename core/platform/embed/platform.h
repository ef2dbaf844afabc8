// Starting and stopping the platform from outside a program: the start-up
// code that owns main, the command-line tool and the tests use this.
#ifndef ZENDRY_PLATFORM_PLATFORM_H
#define ZENDRY_PLATFORM_PLATFORM_H

#include "resources.h"

namespace zplatform {

enum class HostMode {
    // Real windows through Qt (QT_QPA_PLATFORM=offscreen in the program tests).
    Windowed,
    // No display: nothing is shown; a message box prints its text to standard
    // error and answers with its default button.
    Console,
};

// True when a windowing system can be reached: DISPLAY, WAYLAND_DISPLAY or
// QT_QPA_PLATFORM is set.
bool DisplayAvailable();

// Starts the host. argc/argv become __argc/__argv as the C run-time gives
// them: __argv[0] is the program, __argv[1] its first argument. Returns
// false when the host cannot start.
bool Start(int argc, char** argv, HostMode mode);
HostMode Mode();

// Registers a program's resources as a new instance and returns its
// instance handle.
HANDLE RegisterModule(const ResourceModule* module);
// The resources of an instance; nullptr for an unknown handle.
const ResourceModule* ModuleOf(HANDLE hInstance);

// Destroys every window and frees every object the platform holds, so the
// next test starts clean. The host itself stays up.
void Reset();

}  // namespace zplatform

#endif  // ZENDRY_PLATFORM_PLATFORM_H
