// The controls of dialogs: edit fields, list boxes, push buttons and static
// texts. Each control is a window in the window table (class "EDIT",
// "LISTBOX", "BUTTON" or "STATIC"); its state is a Control kept in
// Window::control, and the text of an edit field, button or static is
// Window::text. The state is the truth: the host is handed it to show
// (ControlShown, ListItem, ListSelection) and reports what a person does
// through the routines of hostcalls.h, which the test responder uses too.
#ifndef ZENDRY_PLATFORM_USER_CONTROL_H
#define ZENDRY_PLATFORM_USER_CONTROL_H

#include <cstddef>
#include <string>
#include <vector>

#include "resources.h"
#include "hostcalls.h"
#include "window.h"

namespace zplatform {

// What a list item stands for (ListItem::data). DlgDirList marks its items,
// so a file whose name looks like a directory entry is never taken for one.
enum ListItemKind : DWORD {
    kListItemPlain = 0,  // added with LB_ADDSTRING: known by its text only
    kListItemFile = 1,
    kListItemDirectory = 2,  // shown as [NAME], the parent as [..]
    kListItemDrive = 3,      // shown as [-C-]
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
// Where the list stands now, for the host.
ListSelection ListBoxPosition(const Control* c);
// What a person does with a list box (ListBoxClick, ListBoxKey, ...) is in
// hostcalls.h.

// ---- buttons -----------------------------------------------------------------
// ButtonClick is in hostcalls.h.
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
