// The start-up of a process that runs on the console driver only (the
// command-line tool): no display can be opened, so only the console mode
// starts.
#include "driver.h"
#include "platform.h"
#include "startup.h"

namespace zplatform {

bool Start(int argc, char** argv, HostMode mode) {
    if (mode != HostMode::Console)
        return false;
    BeginStart(argc, argv, mode);
    SetMode(HostMode::Console);
    SetDriver(&ConsoleDriver());
    return true;
}

}  // namespace zplatform
