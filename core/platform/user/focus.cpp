// The keyboard focus: the window that has it, SetFocus and GetFocus.
#include "driver.h"
#include "window.h"
#include "wm.h"

namespace zplatform {
namespace {

HWND& Focus() {
    static HWND focus = 0;
    return focus;
}

}  // namespace

HWND FocusWindow() {
    // A stored handle whose window is gone reads as no focus.
    return WindowOf(Focus()) ? Focus() : 0;
}

void ForgetFocus(HWND hwnd) {
    // Zero clears the focus whichever window has it; another handle clears it only when it is the
    // one stored.
    if (hwnd == 0 || Focus() == hwnd)
        Focus() = 0;
}

}  // namespace zplatform

using namespace zplatform;

HWND FAR PASCAL SetFocus(HWND hWnd) {
    const HWND old = FocusWindow();
    if (hWnd == 0) {
        Focus() = 0;
        if (Window* ow = WindowOf(old))
            CallWindow(ow, WM_KILLFOCUS, 0, 0);
        return old;
    }
    Window* w = WindowOf(hWnd);
    if (w == nullptr)
        return 0;
    if (old == hWnd)
        return old;
    // Set before WM_KILLFOCUS goes out, so a GetFocus during that message already returns the new
    // window.
    Focus() = hWnd;
    if (Window* ow = WindowOf(old))
        CallWindow(ow, WM_KILLFOCUS, hWnd, 0);
    // The old window's procedure may have destroyed this window or moved the focus elsewhere;
    // WM_SETFOCUS must not follow then.
    w = WindowOf(hWnd);
    if (w == nullptr || Focus() != hWnd)
        return old;
    CallWindow(w, WM_SETFOCUS, old, 0);
    w = WindowOf(hWnd);
    if (w == nullptr)
        return old;
    if (Driver().isTopLevel(hWnd)) {
        Driver().focusTopLevel(hWnd);
    } else if (w->control != nullptr) {
        Driver().focusControl(hWnd);
    }
    return old;
}

HWND FAR PASCAL GetFocus(void) {
    return FocusWindow();
}
