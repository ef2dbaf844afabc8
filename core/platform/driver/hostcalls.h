// What a host driver may call in the window manager: what a person did on
// the host's widgets, handed over as the window manager's own events. With
// these and the platform's PostMessage and SendMessage (windows.h) the
// host reaches everything it needs; what it shows it is handed through the
// driver table (driver.h), so it never reads the window manager's or the
// drawing services' structures. Every call accepts a handle that names no
// window (or a window of another kind) and then does nothing.
#ifndef ZENDRY_PLATFORM_HOSTCALLS_H
#define ZENDRY_PLATFORM_HOSTCALLS_H

#include <string>

#include "plain.h"
#include "windows.h"

namespace zplatform {

// ---- top-level windows ----------------------------------------------------------
// The client area of a top-level window has changed size: the backing image
// follows (the host is handed the new one), the exposed part (all of it for
// a class with CS_HREDRAW or CS_VREDRAW) is invalidated with erasing, and
// WM_SIZE is sent.
void ClientResized(HWND hwnd, int width, int height);
// Posts a key message (WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP)
// with what TranslateMessage and TranslateAccelerator need to know about it.
void PostKeyMessage(HWND hwnd, WORD msg, WORD virtualKey, const KeyInfo& info);
// Asks every top-level window whether the session may end
// (WM_QUERYENDSESSION); false as soon as one answers 0. The windows that
// were asked get WM_ENDSESSION(FALSE) when the answer is no.
bool QueryEndSession();

// ---- menus worked from the keyboard ----------------------------------------------
// The pointer rests on an item of the menu the menu mode has open: it is the
// highlighted one.
void HighlightMenuModeItem(HWND hwnd, int item);
// Closes the menus of the menu mode without choosing anything.
void LeaveMenuMode(HWND hwnd);

// ---- dialogs -----------------------------------------------------------------------
// Enter: the default push button, as if clicked (nothing when it is
// disabled); IDOK when the dialog has no default button.
void DialogEnter(HWND hDlg);
// Escape: WM_COMMAND IDCANCEL to the dialog.
void DialogEscape(HWND hDlg);

// ---- controls ---------------------------------------------------------------------
// Whether an edit field takes this text as a person typed it: it fits (no
// more than the field's limit and, without ES_AUTOHSCROLL, no wider than the
// field), or it is shorter than the field's text (deleting is always
// allowed). False for a handle that is not an edit field.
bool EditTakesText(HWND control, const std::string& text);
// The text of an edit field as a person has just edited it (the host has
// already refused what it does not take): EN_CHANGE follows.
void EditTextEdited(HWND control, const std::string& text);
// A click on a push button: nothing when it (or its dialog) is disabled,
// else WM_COMMAND with its id (BN_CLICKED) to the dialog.
void ButtonClick(HWND control);
// A click on a list item: it becomes the selection and, with LBS_NOTIFY,
// LBN_SELCHANGE follows (also when it was selected already).
void ListBoxClick(HWND control, int index);
// A double-click on a list item: the click's selection (when not already
// the selection), then LBN_DBLCLK.
void ListBoxDoubleClick(HWND control, int index);
// The selection moved by the keyboard: LBN_SELCHANGE when it changed.
void ListBoxSelectionMoved(HWND control, int index);
// A key pressed in a list box (WM_KEYDOWN): the arrows move the selection
// by one item, Page Up and Page Down by a view, Home and End to the first
// and last item; LBN_SELCHANGE when it moved. True when the key is one of
// these.
bool ListBoxKey(HWND control, WORD virtualKey);
// A character typed in a list box (WM_CHAR): the next item, after the
// selection and round, that starts with it becomes the selection.
void ListBoxChar(HWND control, char c);
// The list was scrolled (its scroll bar or the wheel) to show `top` first;
// the first item in view as the list box keeps it (within the list). -1
// for a handle that is not a list box.
int ListBoxScrolled(HWND control, int top);

}  // namespace zplatform

#endif  // ZENDRY_PLATFORM_HOSTCALLS_H
