// The dialog manager's own state: a dialog is a window of class "DIALOG"
// whose messages go to the program's dialog procedure first; what that
// procedure leaves (returns FALSE for) the dialog manager handles itself.
#ifndef ZENDRY_PLATFORM_USER_DIALOG_H
#define ZENDRY_PLATFORM_USER_DIALOG_H

#include <string>
#include <vector>

#include "hostcalls.h"
#include "window.h"

namespace zplatform {

// Class name of dialog windows in the window table.
inline constexpr const char* kDialogClassName = "DIALOG";

// How a modal dialog ends; lives on DialogBox's stack, so it outlasts the
// dialog's window even when a procedure destroys that window early.
struct ModalRecord {
    bool ended = false;
    int16_t result = 0;
    bool looping = false;  // the modal loop waits for messages
};

struct Dialog : DialogState {
    FARPROC proc = nullptr;
    std::vector<HWND> controls;  // in template order, which is the tab order
    int baseX = 0;               // average character width, pixels
    int baseY = 0;               // character height, pixels
    ModalRecord* modal = nullptr;
};

// The dialog state of a window; nullptr when it is not a live dialog.
Dialog* DialogOf(Window* w);
Dialog* DialogOf(HWND hwnd);

// The control with this id inside a dialog (the first in template order
// when several share it); nullptr when there is none.
Window* FindDialogItem(HWND hDlg, int16_t id);

// DialogEnter and DialogEscape, which the host calls, are in hostcalls.h.

}  // namespace zplatform

#endif  // ZENDRY_PLATFORM_USER_DIALOG_H
