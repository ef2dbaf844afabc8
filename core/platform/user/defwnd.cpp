// The default window procedure: what a window does with the messages its
// own procedure leaves.
#include "driver.h"
#include "handles.h"
#include "control.h"
#include "menu.h"
#include "queue.h"
#include "window.h"
#include "wm.h"

using namespace zplatform;

LONG FAR PASCAL DefWindowProc(HWND hWnd, WORD wMsg, WORD wParam, LONG lParam) {
    Window* w = WindowOf(hWnd);
    if (w == nullptr)
        return 0;
    switch (wMsg) {
        case WM_CLOSE:
            // The window may be gone after this, so w must not be used again.
            DestroyWindow(hWnd);
            return 0;
        case WM_SYSCOMMAND:
            // The low four bits are not part of the command: 0xF063 still counts as SC_CLOSE
            // (0xF060).
            switch (wParam & 0xFFF0) {
                case SC_CLOSE:
                    // Closing goes through WM_CLOSE rather than straight to DestroyWindow, so the
                    // window's own procedure can ask first or refuse.
                    SendMessage(hWnd, WM_CLOSE, 0, 0);
                    break;
                case SC_MINIMIZE:
                    ShowWindow(hWnd, SW_MINIMIZE);
                    break;
                case SC_MAXIMIZE:
                    ShowWindow(hWnd, SW_SHOWMAXIMIZED);
                    break;
                case SC_RESTORE:
                    ShowWindow(hWnd, SW_RESTORE);
                    break;
                case SC_KEYMENU:
                    // WM_SYSCHAR passes a space here to ask for the control menu; the F10 and Alt
                    // cases pass 0.
                    EnterMenuMode(hWnd, lParam == ' ');
                    break;
                default:
                    break;
            }
            return 0;
        case WM_SYSKEYDOWN:
            // Alt+F4 closes the window as its system menu's Close does; F10
            // opens the menu bar.
            if (wParam == VK_F4 && w->systemMenu != 0)
                SendMessage(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            else if (wParam == VK_F10)
                SendMessage(hWnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
            return 0;
        case WM_SYSKEYUP:
            // Alt pressed and released alone opens the menu bar.
            if (wParam == VK_MENU && AltPressedAlone())
                SendMessage(hWnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
            return 0;
        case WM_SYSCHAR:
            // Alt+Space opens the control menu. The menus have no mnemonics,
            // so any other Alt+character finds nothing.
            if (wParam == ' ')
                SendMessage(hWnd, WM_SYSCOMMAND, SC_KEYMENU, ' ');
            else if (w->menu != 0 || w->systemMenu != 0)
                MessageBeep(0);
            return 0;
        case WM_QUERYENDSESSION:
            // Agrees to the end of the session; a window that objects must answer this message
            // itself.
            return 1;
        case WM_ERASEBKGND: {
            // wParam is the device context to fill. Without one, or without a background brush,
            // the answer 0 says that nothing was erased.
            if (w->background == 0 || wParam == 0)
                return 0;
            RECT r;
            GetClientRect(hWnd, &r);
            HBRUSH brush = w->background;
            HBRUSH made = 0;
            // A class brush may name a system colour: COLOR_xxx + 1.
            if (brush <= COLOR_BTNTEXT + 1) {
                zplatform::HandleKind kind;
                // A value this small could also be a real brush handle, so the handle table is
                // asked first. Only when it knows no such brush is the value a colour:
                // COLOR_WINDOW + 1 is 6, and 6 - 1 gives back colour 5.
                if (!HandleKindOf(brush, &kind) || kind != zplatform::HandleKind::Brush) {
                    made = CreateSolidBrush(GetSysColor(static_cast<int16_t>(brush - 1)));
                    brush = made;
                }
            }
            const int16_t filled = FillRect(wParam, &r, brush);
            // Only the brush made here is deleted; the window's own background brush is needed for
            // the next erase.
            if (made != 0)
                DeleteObject(made);
            return filled ? 1 : 0;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // Nothing is drawn, but the BeginPaint and EndPaint pair marks the window as painted;
            // without it WM_PAINT would keep coming.
            BeginPaint(hWnd, &ps);
            EndPaint(hWnd, &ps);
            return 0;
        }
        case WM_SETTEXT: {
            const TextArgument* arg = TextArgumentOf(lParam);
            // lParam must be a token from SendTextMessage; any other value leaves the title as it
            // was.
            if (arg == nullptr || arg->text == nullptr)
                return FALSE;
            w->text = arg->text;
            Driver().showTitle(hWnd, w->text);
            return TRUE;
        }
        case WM_GETTEXT: {
            const TextArgument* arg = TextArgumentOf(lParam);
            if (arg == nullptr || arg->buffer == nullptr || wParam == 0)
                return 0;
            const size_t capacity = std::min<size_t>(arg->capacity, wParam);
            return static_cast<LONG>(CopyBounded(arg->buffer, capacity, w->text));
        }
        case WM_GETTEXTLENGTH:
            // Capped at the largest signed 16-bit value, so a caller that narrows the result does
            // not see a negative length: 40000 characters are reported as 32767.
            return static_cast<LONG>(std::min<size_t>(w->text.size(), 32767));
        default:
            return 0;
    }
}
