// The Qt driver's top-level windows, event loop, cursor and message boxes
// (the driver table in qtdriver.cpp calls these). Every call accepts a
// window without a widget and then does nothing.
#ifndef ZENDRY_PLATFORM_HOST_HOST_H
#define ZENDRY_PLATFORM_HOST_HOST_H

#include <QRect>
#include <QSize>
#include <QString>
#include <string>
#include <vector>

#include "../driver.h"
#include "../user/window.h"
#include "../user/wm.h"
#include "qt.h"

namespace zplatform::host {

// True when a QApplication runs, so widgets can be made.
bool Running();

// Why Start could not reach the display, in a few words; empty when it did
// or failed for another reason.
const std::string& StartFailure();

// Makes the widget of a top-level window: a frame with the menu bar (and the
// control-menu button) above a client area of place.size() pixels, at
// place.topLeft() when `placed`, else where the window manager chooses.
void MakeTopLevel(Window* w, const QRect& place, bool placed);
void DestroyTopLevel(Window* w);
// True when the widget is one made by MakeTopLevel.
bool IsTopLevelWidget(const Window* w);
void ShowTopLevel(Window* w, int nCmdShow);
void ShowTitle(Window* w);
void ShowIcon(Window* w);
// Part of the backing image changed: repaint it on the screen.
void ShowSurface(Window* w, const QRect& rect);
// A menu has changed: every menu bar that shows it follows.
void MenuChanged(HMENU hmenu);
// The window's menu bar was replaced or made.
void MenuBarChanged(Window* w);
// The window's menu mode (user/menu.h) changed: the menu it names is open
// with its item highlighted, or no menu is open once it has ended.
void ShowMenuMode(Window* w);
void FocusTopLevel(Window* w);
// The size of any window's widget (a dialog's); an invalid size without one.
QSize WidgetSize(const Window* w);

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
