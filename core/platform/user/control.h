// The controls of dialogs: edit fields, list boxes, push buttons and static
// texts. Each control is a window in the window table (class "EDIT",
// "LISTBOX", "BUTTON" or "STATIC"); its state is a Control kept in
// Window::control, and the text of an edit field, button or static is
// Window::text. The state is the truth: the host widgets (host/dialog*)
// only show it and report what a person does, through the same routines the
// test responder uses.
#ifndef ZENDRY_PLATFORM_USER_CONTROL_H
#define ZENDRY_PLATFORM_USER_CONTROL_H

#include <cstddef>
#include <string>
#include <vector>

#include "../resources.h"
#include "window.h"

namespace zplatform {

enum class ControlKind { Edit, ListBox, Button, Static };

// What a list item stands for. DlgDirList marks its items, so a file whose
// name looks like a directory entry is never taken for one.
enum ListItemKind : DWORD {
    kListItemPlain = 0,  // added with LB_ADDSTRING: known by its text only
    kListItemFile = 1,
    kListItemDirectory = 2,  // shown as [NAME], the parent as [..]
    kListItemDrive = 3,      // shown as [-C-]
};

struct ListItem {
    std::string text;
    DWORD data = kListItemPlain;
};

// Characters an edit field takes until EM_LIMITTEXT says otherwise.
constexpr int kDefaultEditLimit = 30000;
// Pixels between an edit field's outer edge and its text, on each side.
constexpr int kEditTextInset = 4;

struct Control : ControlState {
    ControlKind kind = ControlKind::Static;
    int width = 0;  // size on the screen, pixels
    int height = 0;

    // Edit fields.
    int limit = kDefaultEditLimit;

    // List boxes.
    std::vector<ListItem> items;
    int selection = -1;  // the current selection, -1 for none
    int topIndex = 0;    // the first item in view
};

// The frame of a list box with WS_BORDER, pixels on each side.
constexpr int kListBoxFrame = 1;
// The height of one list item: a line of the dialog font.
int ListItemHeight(const Control* c);
// How many items a list box shows whole (at least one).
int ListBoxVisibleRows(Window* w);

// The control state of a window; nullptr when the window is not a control
// (or not of the kind asked for).
Control* ControlOf(Window* w);
Control* ControlOf(Window* w, ControlKind kind);

// Registers the message handlers of the four control classes.
void RegisterControlClasses();

// ---- shared by the control files ----------------------------------------------
// The message handlers of the classes (edit.cpp, listbox.cpp, button.cpp).
LONG EditHandler(Window* w, WORD msg, WORD wParam, LONG lParam);
LONG ListBoxHandler(Window* w, WORD msg, WORD wParam, LONG lParam);
LONG ButtonOrStaticHandler(Window* w, WORD msg, WORD wParam, LONG lParam);
// WM_GETTEXT, WM_SETTEXT and WM_GETTEXTLENGTH, which every control answers
// alike; true when the message was one of them.
bool HandleTextMessage(Window* w, WORD msg, WORD wParam, LONG lParam, LONG* result);
bool HasStyle(const Window* w, DWORD style);
// The control of this kind behind a handle (and its window); nullptr when
// there is none.
Control* LiveControl(HWND hwnd, ControlKind kind, Window** window);
// With LBS_NOTIFY: the list box tells its dialog of clicks.
bool Notifies(const Window* w);
// A person can work a control only while it and its dialog are enabled.
bool Workable(const Window* w);

// Makes a control window from a template item, already placed in pixels
// inside its dialog; 0 when it cannot be made (an unknown class).
HWND CreateControl(Window* dialog, const DialogItemResource& item, int x, int y, int width,
                   int height);

// WM_COMMAND with the control's id and a notification code to its dialog.
void NotifyParent(HWND control, WORD code);

// ---- text -------------------------------------------------------------------
// Sets the text of an edit field (EN_CHANGE follows), button or static.
void SetControlText(HWND control, const std::string& text);
// Whether an edit field can hold this text as typed: no more than its limit
// and, without ES_AUTOHSCROLL, no wider than the field shows.
bool EditTextFits(Window* w, const std::string& text);
// The text of an edit field as a person has just edited it (from the host
// widget, which has already refused what does not fit): EN_CHANGE follows.
void EditTextEdited(HWND control, const std::string& text);
// Replaces an edit field's text as typing it would: the old text goes, then
// the new one arrives character by character until the field is full, with
// EN_CHANGE after every change.
void TypeIntoEdit(HWND control, const std::string& text);

// ---- list boxes --------------------------------------------------------------
// Adds an item (sorted when the list box has LBS_SORT); its index, LB_ERR
// when the control is not a list box.
int ListBoxAdd(HWND control, const std::string& text, DWORD data);
// Adds many items at once, sorted once (DlgDirList).
void ListBoxAddMany(HWND control, std::vector<ListItem> items);
void ListBoxReset(HWND control);
// The first item from `start` + 1 on (wrapping round) whose text begins with
// `prefix`, without regard to case; LB_ERR when none.
int ListBoxFind(Window* w, int start, const char* prefix);
// Sets the selection without notifying (LB_SETCURSEL); -1 clears it.
// LB_ERR for an index out of range (the selection is then cleared).
int ListBoxSetSelection(HWND control, int index);
// A click on an item: it becomes the selection and, with LBS_NOTIFY,
// LBN_SELCHANGE follows (also when it was selected already).
void ListBoxClick(HWND control, int index);
// The selection moved by the keyboard: LBN_SELCHANGE when it changed.
void ListBoxSelectionMoved(HWND control, int index);
// A double-click on an item: the click's selection (when not already the
// selection), then LBN_DBLCLK.
void ListBoxDoubleClick(HWND control, int index);
// A key pressed in a list box (WM_KEYDOWN): the arrows move the selection
// by one item, Page Up and Page Down by a view, Home and End to the first
// and last item; LBN_SELCHANGE when it moved. True when the key is one of
// these.
bool ListBoxKey(HWND control, WORD virtualKey);
// A character typed in a list box (WM_CHAR): the next item, after the
// selection and round, that starts with it becomes the selection.
void ListBoxChar(HWND control, char c);
// The list was scrolled (its scroll bar or the wheel): `top` is the first
// item in view.
void ListBoxScrolled(HWND control, int top);

// ---- buttons -----------------------------------------------------------------
// A click on a push button: nothing when it (or its dialog) is disabled,
// else WM_COMMAND with its id (BN_CLICKED) to the dialog.
void ButtonClick(HWND control);
bool IsDefaultButton(Window* w);

// ---- messages whose lParam is a text ------------------------------------------
// A text pointer does not fit the 32-bit lParam of a message. Code that sends
// WM_GETTEXT, WM_SETTEXT, LB_ADDSTRING, LB_GETTEXT, LB_FINDSTRING or
// LB_SELECTSTRING hands the text over with these; the lParam then carries a
// token that names the text for the length of the call. Any other lParam
// names no text, and those messages fail (0 or LB_ERR) instead of touching
// memory.
LONG SendTextMessage(HWND hwnd, WORD msg, WORD wParam, char* buffer, size_t capacity);
LONG SendTextMessage(HWND hwnd, WORD msg, WORD wParam, const char* text);

struct TextArgument {
    char* buffer;      // where a text is written (nullptr for a text only read)
    const char* text;  // the text read
    size_t capacity;   // bytes that may be written, the zero included
};
// The text a message's lParam names; nullptr when it names none.
const TextArgument* TextArgumentOf(LONG lParam);

// Copies at most capacity - 1 characters of text and a zero; the count copied.
size_t CopyBounded(char* buffer, size_t capacity, const std::string& text);

}  // namespace zplatform

#endif  // ZENDRY_PLATFORM_USER_CONTROL_H
