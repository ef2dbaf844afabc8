// The test responder: program tests drive the programs' own code through
// the platform under Qt's offscreen platform. Every message box and every
// dialog reaches a responder instead of a person, deterministically and
// without timers, and what a paint drew can be read back. Tests include
// testing.h, which adds the Qt view of the windows' surfaces.
#ifndef ZENDRY_PLATFORM_RESPONDER_H
#define ZENDRY_PLATFORM_RESPONDER_H

#include <functional>
#include <string>
#include <vector>

#include "driver.h"
#include "plain.h"
#include "windows.h"

namespace zplatform::testing {

// ---- message boxes (user/) --------------------------------------------------
struct MessageBoxCall {
    HWND owner;
    std::string text;
    std::string caption;  // as shown: the platform's default caption when none was given
    WORD style;
};
// Answers every message box with the button id it returns; nullptr removes
// the responder (boxes are shown to a person again).
void SetMessageBoxResponder(std::function<int16_t(const MessageBoxCall&)> responder);
// Every box shown since the last call, oldest first; clears the record.
std::vector<MessageBoxCall> TakeMessageBoxes();

// ---- dialogs (user/dialog*) -------------------------------------------------
// Called once a modal dialog is up (after WM_INITDIALOG), with the dialog
// window and its template name as asked for ("FileOpen", or "#500" for a
// numbered one). It works the controls with the calls below, which act as a
// person would, and ends the dialog with a button. When it returns and the
// dialog is still open, the dialog is cancelled (IDCANCEL) so a test never
// hangs.
void SetDialogResponder(std::function<void(HWND hDlg, const std::string& templateName)> responder);

// A click on a push button: nothing when it is disabled, else WM_COMMAND
// with its id to the dialog.
void ClickButton(HWND hDlg, int16_t id);
// Enter (the default button) and Escape (IDCANCEL).
void PressEnter(HWND hDlg);
void PressEscape(HWND hDlg);
// Replaces an edit control's text as typing it would (EN_CHANGE follows; an
// edit without ES_AUTOHSCROLL takes no more than fits its width).
void TypeText(HWND hDlg, int16_t id, const char* text);
// A click on a list item (LBN_SELCHANGE) and a double-click on it (the
// selection change, then LBN_DBLCLK). False when there is no such item.
bool SelectListItem(HWND hDlg, int16_t id, const char* itemText);
bool DoubleClickListItem(HWND hDlg, int16_t id, const char* itemText);
std::vector<std::string> ListItems(HWND hDlg, int16_t id);
std::string ControlText(HWND hDlg, int16_t id);

// ---- windows and painting (user/, gdi/) -------------------------------------
// Delivers every pending message, WM_PAINT included, without waiting.
// False once WM_QUIT has been taken (its exit code in *exitCode).
bool PumpMessages(int16_t* exitCode = nullptr);
// Texts drawn with TextOut into a window's backing image, in drawing order
// (at most 4096 a window). Only test builds (ZENDRY_TEST_BUILD) keep this
// record; in other builds nothing is recorded.
struct TextDrawn {
    int x, y;
    std::string text;
};
std::vector<TextDrawn> TextsDrawn(HWND hwnd);
void ClearTextsDrawn(HWND hwnd);
// The command ids of a menu's items with their check and grey state.
struct MenuItemState {
    WORD id;
    std::string text;
    bool checked, grayed, separator, popup;
};
std::vector<MenuItemState> MenuItems(HMENU hMenu);
// Chooses a menu item as a person would: WM_INITMENU, then WM_COMMAND (or
// WM_SYSCOMMAND for the system menu). False when the item is missing or grey.
bool ChooseMenuItem(HWND hwnd, WORD id);
bool ChooseSystemMenuItem(HWND hwnd, WORD id);
// A key press as the desktop delivers it (WM_KEYDOWN to the focus window).
void PressKey(HWND hwnd, WORD virtualKey);
// The window manager's close button.
void CloseWindow(HWND hwnd);
// The cursor currently shown.
HCURSOR CurrentCursor();

// ---- icons, bitmaps and window DCs as plain data (user/, gdi/) -------------
// What the Qt views of testing.h and host/qt.h are made of.
// An icon's image (Argb32: transparent where the background shows); a null
// view for a handle that is not an icon.
ImageView IconPixels(HICON icon);
// A bitmap as an image a person sees (palette colours; 1 bit: 0 black, 1
// white, 1-bit rows as the bitmap keeps them); false for a handle that is
// not a bitmap or when memory is short.
bool BitmapPixels(HBITMAP hbm, IndexedImage* out);
// A bitmap of the emulated display's format made from an image that `feed`
// hands to the sink it is given, as GetClipboardData makes one (1 bit:
// luminance threshold; 16 colours: nearest palette colour; 256 greys:
// luminance). 0 when feed returns false or the sink refused the image.
HBITMAP MakeBitmap(const std::function<bool(ImageRowSink& sink)>& feed);
// A window DC drawing into `pixels` (RGB32), clipped to `clip`; the pixels
// must outlive the DC.
HDC PixelsDC(HWND hwnd, const Surface& pixels, const Rect& clip);

}  // namespace zplatform::testing

#endif  // ZENDRY_PLATFORM_RESPONDER_H
