// The Qt widgets that show dialogs and their controls. The dialog and
// control code (user/dialog*, user/control*) keeps the state and calls these
// to show it; the widgets report what a person does back through the
// routines of user/control.h and user/dialog.h. Every call accepts a window
// without a widget and then does nothing, so dialogs also work with no
// widgets at all.
#ifndef ZENDRY_PLATFORM_HOST_DIALOGWIDGETS_H
#define ZENDRY_PLATFORM_HOST_DIALOGWIDGETS_H

#include <QFont>
#include <QRect>

#include "../user/window.h"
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
// screen, frame included; `frame` the width of the dialog frame drawn
// inside it when the dialog has no caption (the window manager's frame is
// used when it has one). The owner window stays the dialog's transient
// parent, so the dialog keeps working while the owner is disabled.
QWidget* MakeDialogWidget(HWND hDlg, QWidget* owner, const QRect& outer, int frame,
                          const char* caption);
void ShowDialogWidget(QWidget* dialog);
void DestroyDialogWidget(QWidget* dialog);

// The widget of a control, placed at `rect` inside the dialog widget.
QWidget* MakeControlWidget(Window* control, QWidget* dialog, const QRect& rect);

// The state of a control has changed: show it.
void ShowControlText(Window* control);
void ShowListItems(Window* control);  // all items anew, and the selection
void ShowListInsert(Window* control, int index);
void ShowListSelection(Window* control);
void ShowEnabled(Window* w);  // any window with a widget
void FocusControl(Window* control);

}  // namespace zplatform::host

#endif  // ZENDRY_PLATFORM_HOST_DIALOGWIDGETS_H
