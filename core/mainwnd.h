// What the two programs' main windows share: the window class, the
// background fill, the About item of the system menu and the About box's
// dialog procedure.
#ifndef ZENDRY_CORE_MAINWND_H
#define ZENDRY_CORE_MAINWND_H

#include "windows.h"

#define STATUS_SIZE 256  // the status display's work buffer

// Registers the main window's class: named className, with the icon and the
// menu of that name, the arrow cursor, no background brush (the window
// procedure fills the background itself) and a full repaint on every change
// of size. FALSE when the class cannot be registered.
BOOL RegisterMainClass(HANDLE hInst, WNDPROC lpfnWndProc);

// Appends a separator and the "About..." item (aboutItemText, IDM_ABOUT) to
// the main window's system menu.
void AppendAboutItem(void);

// The whole client area of the main window is to be repainted, its
// background erased first, when the message loop next delivers WM_PAINT.
void InvalidateMain(void);

// Moves the check mark of the main menu's popup at `popup` from the item of
// *setting (a command id) to the item newId, and sets *setting to newId.
void MoveMenuCheck(int16_t popup, int16_t* setting, WORD newId);

// WM_ERASEBKGND: fills the main window's client area on hdc with the
// window colour.
void FillBackground(HDC hdc);

// What a paint of the status lines holds while it runs: a zero-filled work
// buffer from the local heap for the texts, and the paint context's text
// colour and background mode as they were.
typedef struct tagStatusText {
    HANDLE hText;
    LPSTR text;
    COLORREF oldColor;
    int16_t oldMode;
} StatusText;

// Takes a work buffer of `size` bytes and draws text in the window-text
// colour on a transparent background. FALSE, with nothing changed, when the
// local heap has no room for the buffer.
BOOL BeginStatusText(HDC hdc, StatusText* status, WORD size);
// Puts the colour and mode back and gives the buffer back.
void EndStatusText(HDC hdc, StatusText* status);

// The About box: any command ends it.
BOOL FAR PASCAL ABOUT(HWND hDlg, WORD message, WORD wParam, LONG lParam);

#endif  // ZENDRY_CORE_MAINWND_H
