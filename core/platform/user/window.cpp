// The window manager: window classes, the window table, creating, showing
// and destroying windows, their texts, focus and the default window
// procedure.
#include "window.h"

#include <algorithm>
#include <map>
#include <strings.h>

#include "../handles.h"
#include "../driver.h"
#include "../kernel/charset.h"
#include "control.h"
#include "menu.h"
#include "queue.h"
#include "resfind.h"
#include "wm.h"

namespace zplatform {
namespace {

// The client size a window gets when CreateWindow leaves the size open.
constexpr int kDefaultClientWidth = 640;
constexpr int kDefaultClientHeight = 480;
// The largest client area a backing surface is made for.
constexpr int kMaxClientSide = 8192;

Pixel WindowBackgroundPixel() {
    const DWORD c = GetSysColor(COLOR_WINDOW);
    return MakePixel(GetRValue(c), GetGValue(c), GetBValue(c));
}

struct WindowClass {
    std::string name;
    WORD style = 0;
    WNDPROC proc = nullptr;
    HANDLE hInstance = 0;
    HICON icon = 0;
    HCURSOR cursor = 0;
    HBRUSH background = 0;
    bool hasMenu = false;
    bool menuByNumber = false;
    WORD menuId = 0;
    std::string menuName;
};

std::vector<WindowClass>& Classes() {
    static std::vector<WindowClass> classes;
    return classes;
}

const WindowClass* FindClass(const char* name) {
    if (name == nullptr || IS_INTRESOURCE(name))
        return nullptr;
    for (const WindowClass& c : Classes()) {
        if (AnsiCompareNoCase(c.name.c_str(), name) == 0)
            return &c;
    }
    return nullptr;
}

struct WindowTable {
    HandleTable<Window, HandleKind::Window> table;
    std::vector<HWND> order;
};

WindowTable& Windows() {
    static WindowTable windows;
    return windows;
}

std::string Upper(const std::string& s) {
    std::string u = s;
    for (char& c : u)
        c = static_cast<char>(AnsiUpperChar(static_cast<unsigned char>(c)));
    return u;
}

std::map<std::string, WindowHandler>& Handlers() {
    static std::map<std::string, WindowHandler> handlers;
    return handlers;
}

HWND& Focus() {
    static HWND focus = 0;
    return focus;
}

bool IsTopLevel(const Window* w) {
    return w->proc != nullptr && !w->surface.Null();
}

// The class menu of a new window: by the class's menu name, in the class's
// instance first and then in the window's.
HMENU ClassMenu(const WindowClass& c, HANDLE hInstance) {
    if (!c.hasMenu)
        return 0;
    LPCSTR name = c.menuByNumber ? MAKEINTRESOURCE(c.menuId) : c.menuName.c_str();
    const MenuResource* res = FindMenu(c.hInstance, name);
    if (res == nullptr)
        res = FindMenu(hInstance, name);
    return res ? BuildMenu(res) : 0;
}

}  // namespace

Window* FindWindow(HWND hwnd) {
    if (hwnd == 0)
        return nullptr;
    return Windows().table.Find(hwnd);
}

HWND AddWindow(std::unique_ptr<Window> window) {
    if (window == nullptr)
        return 0;
    Window* w = window.get();
    HWND h = Windows().table.Add(std::move(window));
    if (h == 0)
        return 0;
    w->hwnd = h;
    Windows().order.push_back(h);
    return h;
}

void RemoveWindow(HWND hwnd) {
    auto& order = Windows().order;
    order.erase(std::remove(order.begin(), order.end(), hwnd), order.end());
    Windows().table.Remove(hwnd);
    if (Focus() == hwnd)
        Focus() = 0;
}

std::vector<HWND> AllWindows() {
    return Windows().order;
}

Size ClientSize(const Window* w) {
    return w ? w->surface.Extent() : Size();
}

LONG CallWindow(Window* w, WORD msg, WORD wParam, LONG lParam) {
    if (w == nullptr)
        return 0;
    if (w->proc != nullptr)
        return w->proc(w->hwnd, msg, wParam, lParam);
    auto it = Handlers().find(Upper(w->className));
    if (it != Handlers().end())
        return it->second(w, msg, wParam, lParam);
    return DefWindowProc(w->hwnd, msg, wParam, lParam);
}

void RegisterWindowHandler(const char* className, WindowHandler handler) {
    if (className == nullptr || handler == nullptr)
        return;
    Handlers()[Upper(className)] = handler;
}

HWND FocusWindow() {
    return FindWindow(Focus()) ? Focus() : 0;
}

void ClientResized(HWND hwnd, int width, int height) {
    Window* w = FindWindow(hwnd);
    if (w == nullptr || w->surface.Null())
        return;
    width = std::clamp(width, 1, kMaxClientSide);
    height = std::clamp(height, 1, kMaxClientSide);
    const Size old = w->surface.Extent();
    if (old != Size{width, height}) {
        if (WindowDCsOpen(hwnd)) {
            // A DC draws into the surface: it changes size once the DC is gone.
            w->pendingSize = Size{width, height};
            return;
        }
        SurfaceBuffer next(width, height);
        if (next.Null())
            return;  // no memory for the larger surface: the window keeps its size
        next.Fill(WindowBackgroundPixel());
        const int keepWidth = std::min(width, old.width);
        for (int y = 0; y < std::min(height, old.height); ++y)
            std::copy(w->surface.Row(y), w->surface.Row(y) + keepWidth, next.Row(y));
        w->surface = std::move(next);
        const Rect all{0, 0, width, height};
        w->update.Intersect(all);
        if (w->classStyle & (CS_HREDRAW | CS_VREDRAW)) {
            Invalidate(w, all, true);
        } else {
            Region exposed(all);
            exposed.Subtract(Rect{0, 0, old.width, old.height});
            Invalidate(w, exposed, true);
        }
    } else if (w->sizeSent) {
        return;
    }
    w->sizeSent = true;
    CallWindow(w, WM_SIZE, SIZENORMAL, MAKELONG(width, height));
}

void ApplyPendingSize(HWND hwnd) {
    Window* w = FindWindow(hwnd);
    if (w == nullptr || !w->pendingSize.Valid() || WindowDCsOpen(hwnd))
        return;
    const Size size = w->pendingSize;
    w->pendingSize = Size();
    ClientResized(hwnd, size.width, size.height);
}

bool QueryEndSession() {
    std::vector<HWND> asked;
    for (HWND h : AllWindows()) {
        Window* w = FindWindow(h);
        if (w == nullptr || !IsTopLevel(w) || w->parent != 0)
            continue;
        asked.push_back(h);
        if (CallWindow(w, WM_QUERYENDSESSION, 0, 0) == 0) {
            for (HWND a : asked) {
                if (Window* aw = FindWindow(a))
                    CallWindow(aw, WM_ENDSESSION, FALSE, 0);
            }
            return false;
        }
    }
    return true;
}

void ResetWindows() {
    ResetPaint();
    for (HWND h : AllWindows()) {
        Window* w = FindWindow(h);
        if (w != nullptr && Driver().isTopLevel(h))
            Driver().destroyTopLevel(h);
    }
    Windows().table.Clear();
    Windows().order.clear();
    Classes().clear();
    Focus() = 0;
}

}  // namespace zplatform

using namespace zplatform;

BOOL FAR PASCAL RegisterClass(const WNDCLASS* lpWndClass) {
    if (lpWndClass == nullptr || lpWndClass->lpfnWndProc == nullptr)
        return FALSE;
    LPCSTR name = lpWndClass->lpszClassName;
    if (name == nullptr || IS_INTRESOURCE(name) || name[0] == '\0')
        return FALSE;
    if (FindClass(name) != nullptr)
        return FALSE;
    WindowClass c;
    c.name = name;
    c.style = lpWndClass->style;
    c.proc = lpWndClass->lpfnWndProc;
    c.hInstance = lpWndClass->hInstance;
    c.icon = lpWndClass->hIcon;
    c.cursor = lpWndClass->hCursor;
    c.background = lpWndClass->hbrBackground;
    if (lpWndClass->lpszMenuName != nullptr) {
        c.hasMenu = true;
        if (IS_INTRESOURCE(lpWndClass->lpszMenuName)) {
            c.menuByNumber = true;
            c.menuId = static_cast<WORD>(reinterpret_cast<uintptr_t>(lpWndClass->lpszMenuName));
        } else {
            c.menuName = lpWndClass->lpszMenuName;
        }
    }
    Classes().push_back(std::move(c));
    return TRUE;
}

HWND FAR PASCAL CreateWindow(LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int16_t x,
                             int16_t y, int16_t nWidth, int16_t nHeight, HWND hWndParent,
                             HMENU hMenu, HANDLE hInstance, LPSTR /*lpParam*/) {
    const WindowClass* c = FindClass(lpClassName);
    if (c == nullptr)
        return 0;
    if (hWndParent != 0 && FindWindow(hWndParent) == nullptr)
        return 0;
    if (hMenu != 0 && MenuOf(hMenu) == nullptr)
        return 0;

    auto window = std::make_unique<Window>();
    window->className = c->name;
    window->proc = c->proc;
    window->style = dwStyle;
    window->parent = hWndParent;
    window->hInstance = hInstance;
    window->text = lpWindowName ? lpWindowName : "";
    window->enabled = (dwStyle & WS_DISABLED) == 0;
    window->classStyle = c->style;
    window->background = c->background;
    window->icon = c->icon;
    window->cursor = c->cursor;

    const bool sized = nWidth > 0 && nHeight > 0 && nWidth != CW_USEDEFAULT;
    const int width = sized ? std::min<int>(nWidth, kMaxClientSide) : kDefaultClientWidth;
    const int height = sized ? std::min<int>(nHeight, kMaxClientSide) : kDefaultClientHeight;
    window->surface = SurfaceBuffer(width, height);
    if (window->surface.Null())
        return 0;
    window->surface.Fill(WindowBackgroundPixel());

    Window* w = window.get();
    HWND h = AddWindow(std::move(window));
    if (h == 0)
        return 0;
    w->menu = hMenu != 0 ? hMenu : ClassMenu(*c, hInstance);
    if (dwStyle & WS_SYSMENU)
        w->systemMenu = MakeSystemMenu();

    const bool placed = x != CW_USEDEFAULT && (x != 0 || y != 0);
    Driver().makeTopLevel(h, Rect{x, y, width, height}, placed);

    if (CallWindow(w, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(h);
        return 0;
    }
    w = FindWindow(h);
    if (w == nullptr)
        return 0;
    if (dwStyle & WS_VISIBLE)
        ShowWindow(h, SW_SHOW);
    return h;
}

BOOL FAR PASCAL ShowWindow(HWND hWnd, int16_t nCmdShow) {
    Window* w = FindWindow(hWnd);
    if (w == nullptr)
        return FALSE;
    const bool wasVisible = w->visible;
    const bool show = nCmdShow != SW_HIDE;
    w->visible = show;
    if (show)
        w->style |= WS_VISIBLE;
    else
        w->style &= ~static_cast<DWORD>(WS_VISIBLE);
    Driver().showTopLevel(hWnd, nCmdShow);
    w = FindWindow(hWnd);
    if (w == nullptr)
        return wasVisible ? TRUE : FALSE;
    if (show && !wasVisible && !w->surface.Null()) {
        if (!w->sizeSent) {
            w->sizeSent = true;
            const Size size = w->surface.Extent();
            CallWindow(w, WM_SIZE, SIZENORMAL, MAKELONG(size.width, size.height));
            w = FindWindow(hWnd);
            if (w == nullptr)
                return FALSE;
        }
        Invalidate(w, w->surface.Bounds(), true);
        const bool activate = nCmdShow != SW_SHOWNOACTIVATE && nCmdShow != SW_SHOWNA &&
                              nCmdShow != SW_SHOWMINNOACTIVE && nCmdShow != SW_MINIMIZE;
        if (activate && w->parent == 0)
            SetFocus(hWnd);
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL FAR PASCAL DestroyWindow(HWND hWnd) {
    Window* w = FindWindow(hWnd);
    if (w == nullptr || w->destroying)
        return FALSE;
    w->destroying = true;
    if (Focus() == hWnd)
        Focus() = 0;
    CallWindow(w, WM_DESTROY, 0, 0);
    // Owned windows and children go with their owner.
    for (HWND h : AllWindows()) {
        Window* child = FindWindow(h);
        if (child != nullptr && child->parent == hWnd && !child->destroying)
            DestroyWindow(h);
    }
    w = FindWindow(hWnd);
    if (w == nullptr)
        return TRUE;
    CallWindow(w, WM_NCDESTROY, 0, 0);
    w = FindWindow(hWnd);
    if (w == nullptr)
        return TRUE;
    ReleaseWindowDCs(hWnd);
    LeaveMenuMode(hWnd);
    if (Driver().isTopLevel(hWnd))
        Driver().destroyTopLevel(hWnd);
    DestroyMenuTree(w->menu);
    DestroyMenuTree(w->systemMenu);
    RemoveWindow(hWnd);
    return TRUE;
}

BOOL FAR PASCAL IsWindow(HWND hWnd) {
    return FindWindow(hWnd) != nullptr ? TRUE : FALSE;
}

void FAR PASCAL SetWindowText(HWND hWnd, LPCSTR lpString) {
    if (FindWindow(hWnd) == nullptr)
        return;
    SendTextMessage(hWnd, WM_SETTEXT, 0, lpString ? lpString : "");
}

int16_t FAR PASCAL GetWindowText(HWND hWnd, LPSTR lpString, int16_t nMaxCount) {
    if (lpString == nullptr || nMaxCount <= 0)
        return 0;
    lpString[0] = '\0';
    if (FindWindow(hWnd) == nullptr)
        return 0;
    return static_cast<int16_t>(SendTextMessage(hWnd, WM_GETTEXT, static_cast<WORD>(nMaxCount),
                                                lpString, static_cast<size_t>(nMaxCount)));
}

int16_t FAR PASCAL GetWindowTextLength(HWND hWnd) {
    Window* w = FindWindow(hWnd);
    if (w == nullptr)
        return 0;
    return static_cast<int16_t>(CallWindow(w, WM_GETTEXTLENGTH, 0, 0));
}

void FAR PASCAL GetClientRect(HWND hWnd, LPRECT lpRect) {
    if (lpRect == nullptr)
        return;
    *lpRect = RECT{0, 0, 0, 0};
    Window* w = FindWindow(hWnd);
    if (w == nullptr)
        return;
    Size size = w->surface.Extent();
    if (w->surface.Null()) {
        if (Control* c = ControlOf(w)) {
            size = Size{c->width, c->height};
        } else {
            const Size shown = Driver().widgetSize(hWnd);
            size = shown.Valid() ? shown : Size{0, 0};
        }
    }
    lpRect->right = static_cast<int16_t>(std::clamp(size.width, 0, 32767));
    lpRect->bottom = static_cast<int16_t>(std::clamp(size.height, 0, 32767));
}

HWND FAR PASCAL GetParent(HWND hWnd) {
    Window* w = FindWindow(hWnd);
    return w != nullptr && FindWindow(w->parent) != nullptr ? w->parent : 0;
}

HWND FAR PASCAL SetFocus(HWND hWnd) {
    const HWND old = FocusWindow();
    if (hWnd == 0) {
        Focus() = 0;
        if (Window* ow = FindWindow(old))
            CallWindow(ow, WM_KILLFOCUS, 0, 0);
        return old;
    }
    Window* w = FindWindow(hWnd);
    if (w == nullptr)
        return 0;
    if (old == hWnd)
        return old;
    Focus() = hWnd;
    if (Window* ow = FindWindow(old))
        CallWindow(ow, WM_KILLFOCUS, hWnd, 0);
    w = FindWindow(hWnd);
    if (w == nullptr || Focus() != hWnd)
        return old;
    CallWindow(w, WM_SETFOCUS, old, 0);
    w = FindWindow(hWnd);
    if (w == nullptr)
        return old;
    if (Driver().isTopLevel(hWnd)) {
        Driver().focusTopLevel(hWnd);
    } else if (w->control != nullptr) {
        Driver().focusControl(hWnd);
    }
    return old;
}

HWND FAR PASCAL GetFocus(void) {
    return FocusWindow();
}

LONG FAR PASCAL DefWindowProc(HWND hWnd, WORD wMsg, WORD wParam, LONG lParam) {
    Window* w = FindWindow(hWnd);
    if (w == nullptr)
        return 0;
    switch (wMsg) {
        case WM_CLOSE:
            DestroyWindow(hWnd);
            return 0;
        case WM_SYSCOMMAND:
            switch (wParam & 0xFFF0) {
                case SC_CLOSE:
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
            return 1;
        case WM_ERASEBKGND: {
            if (w->background == 0 || wParam == 0)
                return 0;
            RECT r;
            GetClientRect(hWnd, &r);
            HBRUSH brush = w->background;
            HBRUSH made = 0;
            // A class brush may name a system colour: COLOR_xxx + 1.
            if (brush <= COLOR_BTNTEXT + 1) {
                zplatform::HandleKind kind;
                if (!HandleKindOf(brush, &kind) || kind != zplatform::HandleKind::Brush) {
                    made = CreateSolidBrush(GetSysColor(static_cast<int16_t>(brush - 1)));
                    brush = made;
                }
            }
            const int16_t filled = FillRect(wParam, &r, brush);
            if (made != 0)
                DeleteObject(made);
            return filled ? 1 : 0;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(hWnd, &ps);
            EndPaint(hWnd, &ps);
            return 0;
        }
        case WM_SETTEXT: {
            const TextArgument* arg = TextArgumentOf(lParam);
            if (arg == nullptr || arg->text == nullptr)
                return FALSE;
            w->text = arg->text;
            Driver().showTitle(hWnd);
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
            return static_cast<LONG>(std::min<size_t>(w->text.size(), 32767));
        default:
            return 0;
    }
}
