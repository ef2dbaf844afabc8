// The window table. Every window is an HWND: top-level windows, dialogs and
// the controls inside dialogs alike. The window manager (window.cpp and
// friends) owns the table; dialogs and controls (dialog*.cpp, control*.cpp)
// add their own state through Window::control and Window::dialog.
#ifndef ZENDRY_PLATFORM_USER_WINDOW_H
#define ZENDRY_PLATFORM_USER_WINDOW_H

#include <memory>
#include <string>
#include <vector>

#include "driver.h"
#include "plain.h"
#include "windows.h"

namespace zplatform {

// State of a control (edit, list box, button, static); defined by the
// control code.
struct ControlState {
    virtual ~ControlState() = default;
};

// State of a dialog; defined by the dialog code.
struct DialogState {
    virtual ~DialogState() = default;
};

struct Window {
    HWND hwnd = 0;
    std::string className;   // upper-cased class name ("EDIT", "LISTBOX", ...)
    WNDPROC proc = nullptr;  // class window procedure (0 for dialogs and controls)
    DWORD style = 0;
    HWND parent = 0;  // owner of a dialog, dialog of a control
    int16_t id = 0;   // control id inside its dialog
    HANDLE hInstance = 0;
    HMENU menu = 0;  // the window's menu bar
    std::string text;
    bool enabled = true;
    bool visible = false;
    bool destroying = false;

    // Top-level windows: the backing surface of the client area, what waits
    // to be painted, and whether the next BeginPaint erases first.
    SurfaceBuffer surface;
    Region update;
    bool eraseBackground = false;

    std::unique_ptr<ControlState> control;
    std::unique_ptr<DialogState> dialog;

    // Top-level windows made by CreateWindow: what the class gave them.
    WORD classStyle = 0;  // CS_HREDRAW, CS_VREDRAW, ...
    HBRUSH background = 0;
    HICON icon = 0;
    HCURSOR cursor = 0;
    HMENU systemMenu = 0;     // the control-menu button's menu (WS_SYSMENU)
    bool sizeSent = false;    // WM_SIZE has been sent once
    unsigned paintCount = 0;  // BeginPaint calls so far
    HDC paintDC = 0;          // the DC of the paint in progress
    Size pendingSize;         // a new client size waiting for the DCs to go
};

// The window for a handle; nullptr when the handle is not a live window.
Window* WindowOf(HWND hwnd);

// The name the program behind a window is known by: the module name of the
// window's instance (of the window's owner, up the chain, for one of none),
// else of the program that runs; "" when no module is registered. Boxes and
// dialogs without a caption are named by it, never by the file name the
// program was started under.
std::string ModuleNameOf(HWND hwnd);

// Adds a window to the table and returns its handle (0 when none is left).
HWND AddWindow(std::unique_ptr<Window> window);

// Calls the window's procedure: the class procedure of a top-level window,
// the dialog manager for a dialog, the control's own handler for a control.
LONG CallWindow(Window* w, WORD msg, WORD wParam, LONG lParam);

// Control and dialog code registers how their windows handle messages.
using WindowHandler = LONG (*)(Window* w, WORD msg, WORD wParam, LONG lParam);
void RegisterWindowHandler(const char* className, WindowHandler handler);

// Removes a window from the table without any message (the window manager
// and Reset use it after WM_DESTROY); its host widget must be gone already.
void RemoveWindow(HWND hwnd);

// Every live window, in the order they were made.
std::vector<HWND> AllWindows();

}  // namespace zplatform

#endif  // ZENDRY_PLATFORM_USER_WINDOW_H
