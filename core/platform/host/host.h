// The Qt driver's top-level windows, event loop, cursor and message boxes
// (the driver table in qtdriver.cpp calls these), and the record of the
// widgets it made for windows. Every call accepts a window without a widget
// and then does nothing.
#ifndef ZENDRY_PLATFORM_HOST_HOST_H
#define ZENDRY_PLATFORM_HOST_HOST_H

#include <QRect>
#include <QSize>
#include <QString>
#include <string>
#include <vector>

#include "driver.h"
#include "qt.h"

namespace zplatform::host {

// True when a QApplication runs, so widgets can be made.
bool Running();

// Why Start could not reach the display, in a few words; empty when it did
// or failed for another reason.
const std::string& StartFailure();

// Whether a session bus could be reached: its address is set, the user's
// bus socket is there ($XDG_RUNTIME_DIR/bus), or dbus-launch is installed,
// which may find one on the display or start one.
bool SessionBusReachable();

// The widget that shows a window from now on (nullptr: none); QtWidget
// finds it while it lives.
void SetWidget(HWND hwnd, QWidget* widget);

// Makes the widget of a top-level window: a frame with the menu bar (and the
// control-menu button) above a client area of shown.place's size, at its
// corner when shown.placed, else centred on the screen.
void MakeTopLevel(HWND hwnd, const TopLevelShown& shown);
void DestroyTopLevel(HWND hwnd);
// True when the window's widget is one made by MakeTopLevel.
bool IsTopLevelWidget(HWND hwnd);
void ShowTopLevel(HWND hwnd, int nCmdShow);
void ShowTitle(HWND hwnd, const std::string& title);
// The backing image the client area shows from now on.
void SurfaceReplaced(HWND hwnd, const ImageView& client);
// Part of the backing image changed: repaint it on the screen.
void ShowSurface(HWND hwnd, const QRect& rect);
// The window's menus as they are now: the menu bar follows.
void ShowMenus(HWND hwnd, const WindowMenus& menus);
// The window's menu mode changed: the menu it names is open with its item
// highlighted, or no menu is open once it has ended.
void ShowMenuMode(HWND hwnd, const MenuMode& mode);
void FocusTopLevel(HWND hwnd);
// The size of any window's widget (a dialog's); an invalid size without one.
QSize WidgetSize(HWND hwnd);
// The backing image a top-level window's client area shows, as a QImage of
// the same pixels; a null image without one.
QImage ClientImage(HWND hwnd);

// Runs the Qt event loop once: what is pending, or with `wait` until
// something arrives.
void ProcessEvents(bool wait);
// Deletes the widgets of destroyed windows once no event of theirs is being
// handled.
void FlushDestroyedWidgets();

void ShowCursorShape(CursorShape shape);
void Beep();

class ShownMessageBox;
inline ShownMessageBox* FromHost(HostMessageBox* box) {
    return reinterpret_cast<ShownMessageBox*>(box);
}
// Text in the platform's character set as Qt shows it.
QString ShownText(const std::string& text);
// Shows the box (not waiting); nullptr when it cannot be shown.
ShownMessageBox* ShowMessageBox(const MessageBoxRequest& request);
// 0 while the box is still open, else the button id.
int16_t MessageBoxAnswer(ShownMessageBox* box);
void CloseMessageBox(ShownMessageBox* box);

}  // namespace zplatform::host

#endif  // ZENDRY_PLATFORM_HOST_HOST_H
