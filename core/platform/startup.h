// What every start-up of the platform does, whichever driver it runs on:
// the Start of the Qt host and that of the console host share it.
#ifndef ZENDRY_PLATFORM_STARTUP_H
#define ZENDRY_PLATFORM_STARTUP_H

#include "platform.h"

namespace zplatform {

// Takes the argument list (__argc, __argv) and the way names are read for
// this mode, and chooses the emulated display, so a ZENDRY_DISPLAY it does
// not know is reported at start-up.
void BeginStart(int argc, char** argv, HostMode mode);
// The mode the host now runs in (Mode() reports it).
void SetMode(HostMode mode);

}  // namespace zplatform

#endif  // ZENDRY_PLATFORM_STARTUP_H
