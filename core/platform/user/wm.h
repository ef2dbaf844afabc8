// The window manager's internal routines, shared by the user/ files and the
// host glue. Nothing outside the platform includes this.
#ifndef ZENDRY_PLATFORM_USER_WM_H
#define ZENDRY_PLATFORM_USER_WM_H

#include <cstdint>
#include <string>
#include <vector>

#include "hostcalls.h"
#include "window.h"

namespace zplatform {

// The system command of the menus opened from the keyboard (lParam ' ' for
// the control menu).
inline constexpr WORD SC_KEYMENU = 0xF100;

// ---- windows (window.cpp) -----------------------------------------------------
// ClientResized and QueryEndSession, which the host calls, are in
// hostcalls.h.
// Destroys every window without sending anything and forgets the classes.
void ResetWindows();
// The window that has the keyboard focus (0 for none).
HWND FocusWindow();
// The window loses the focus if it has it (0: whichever has it).
void ForgetFocus(HWND hwnd);

// ---- painting (paint.cpp) -----------------------------------------------------
// Adds to a window's update region (client coordinates, clipped to it).
void Invalidate(Window* w, const Region& region, bool erase);
// The first visible window, in the order they were made, that has something
// to paint; 0 when none has.
HWND NextWindowToPaint();
// Sends WM_PAINT to a window; when its procedure did not paint (no
// BeginPaint), the update region is dropped so the queue never spins.
void DeliverPaint(HWND hwnd);
// Whether a DC (BeginPaint, GetDC) still draws into the window's image.
bool WindowDCsOpen(HWND hwnd);
// Ends every DC that draws into the window's image (it is being destroyed).
void ReleaseWindowDCs(HWND hwnd);
// A resize that waited for the window's DCs to go takes effect.
void ApplyPendingSize(HWND hwnd);
// Forgets every window DC (Reset).
void ResetPaint();
// The backing surface of a window's client area; a null one for an unknown
// window.
Surface WindowSurface(HWND hwnd);
// Part of the backing surface has changed: show it on the screen.
void SurfaceChanged(HWND hwnd, const Rect& rect);

// ---- accelerators (accel.cpp) -------------------------------------------------
// The accelerator table a window's program loaded most recently (0 for
// none): the test responder's pump translates keys with it, as the
// program's own loop would.
HANDLE AcceleratorsFor(HWND hwnd);
void ResetAccelerators();

// ---- cursors and icons (cursor.cpp) -------------------------------------------
// The shape a cursor handle shows; false for a handle that is not a cursor.
bool CursorShapeOf(HCURSOR cursor, CursorShape* shape);
HCURSOR CurrentCursorHandle();
// The image of an icon (transparent where the background shows); nullptr
// for a handle that is not an icon.
const SurfaceBuffer* IconImage(HICON icon);
void ResetCursors();

// ---- message boxes (msgbox.cpp) -----------------------------------------------
void ResetMessageBoxes();

}  // namespace zplatform

#endif  // ZENDRY_PLATFORM_USER_WM_H
