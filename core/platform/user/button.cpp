// Push buttons and static texts: their messages and a click.
#include "control.h"

namespace zplatform {

// Messages for buttons and static texts go to the shared text handling first and to DefWindowProc
// if it declines, while a click reaches the parent as BN_CLICKED.
LONG ButtonOrStaticHandler(Window* w, WORD msg, WORD wParam, LONG lParam) {
    if (ControlOf(w) == nullptr)
        return 0;
    LONG result = 0;
    if (HandleTextMessage(w, msg, wParam, lParam, &result))
        return result;
    return DefWindowProc(w->hwnd, msg, wParam, lParam);
}

// ---- buttons ------------------------------------------------------------------------

void ButtonClick(HWND control) {
    Window* w = nullptr;
    if (LiveControl(control, ControlKind::Button, &w) == nullptr || !Workable(w))
        return;
    NotifyParent(control, BN_CLICKED);
}

bool IsDefaultButton(Window* w) {
    // The low four style bits hold the button type, so other bits are masked off.
    return ControlOf(w, ControlKind::Button) != nullptr && (w->style & 0x0F) == BS_DEFPUSHBUTTON;
}

}  // namespace zplatform
