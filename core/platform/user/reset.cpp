// Reset: every window, menu, queued message and object goes, so the next
// test starts clean. The host itself stays up.
#include "surface.h"
#include "kernel.h"
#include "platform.h"
#include "clipboard.h"
#include "menu.h"
#include "queue.h"
#include "wm.h"

namespace zplatform {

void Reset() {
    ResetWindows();
    ResetQueue();
    ResetMenus();
    ResetMenuModes();
    ResetAccelerators();
    ResetCursors();
    ResetMessageBoxes();
    ResetClipboard();
    ResetGdi();
    ResetKernel();
}

}  // namespace zplatform
