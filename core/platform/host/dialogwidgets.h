// The Qt widgets that show dialogs and their controls. The dialog and
// control code (user/dialog*, user/control*) keeps the state and hands it
// to these to show; the widgets report what a person does back through the
// routines of hostcalls.h. Every call accepts a window without a
// widget and then does nothing, so dialogs also work with no widgets at all.
#ifndef ZENDRY_PLATFORM_HOST_DIALOGWIDGETS_H
#define ZENDRY_PLATFORM_HOST_DIALOGWIDGETS_H

#include <QFont>
#include <QRect>

#include "driver.h"
#include "qt.h"

class QWidget;

namespace zplatform::host {

// True when widgets can be made (a QApplication runs).
bool CanMakeWidgets();

// The window flags of every dialog and message box: a dialog to the window
// manager, with a close button but no minimise or maximise; with a title
// bar when it has a caption, else without any frame of the window manager.
Qt::WindowFlags DialogWindowFlags(bool captioned);

// A top-level dialog window, not yet shown. `outer` is its place on the
// screen (from the owner's corner), frame included; `frame` the width of the
// dialog frame drawn inside it when the dialog has no caption (the window
// manager's frame is used when it has one). The owner's window stays the
// dialog's transient parent, so the dialog keeps working while the owner is
// disabled. `name` is its title (shown in the title bar when it has a
// caption, in window lists either way).
void MakeDialogWidget(HWND hDlg, HWND owner, const QRect& outer, int frame, const char* caption,
                      const char* name);
void ShowDialogWidget(HWND hDlg);
// Deletes the dialog's widget with its controls' widgets.
void DestroyDialogWidget(HWND hDlg);

// The widget of a control, placed at `rect` inside its dialog's widget.
void MakeControlWidget(HWND control, HWND hDlg, const QRect& rect, const ControlShown& shown);

// The state of a control has changed: show it.
void ShowControlText(HWND control, const std::string& text);
// All items anew, then where the list stands.
void ShowListItems(HWND control, const std::vector<ListItem>& items, ListSelection at);
void ShowListInsert(HWND control, int index, const ListItem& item, ListSelection at);
void ShowListSelection(HWND control, ListSelection at);
void ShowEnabled(HWND hwnd, bool enabled);  // any window with a widget
void FocusControl(HWND control);

}  // namespace zplatform::host

#endif  // ZENDRY_PLATFORM_HOST_DIALOGWIDGETS_H
