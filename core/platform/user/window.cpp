// The window manager: the window table, creating, showing and destroying
// windows, their texts and sizes. Window classes are in class.cpp, the focus
// in focus.cpp, the default window procedure in defwnd.cpp.
#include "window.h"

#include <algorithm>
#include <map>
#include <strings.h>

#include "handles.h"
#include "instances.h"
#include "platform.h"
#include "driver.h"
#include "gdiobjects.h"
#include "charset.h"
#include "class.h"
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

// New backing pixels get the system window colour, not the class's background; that one is left to
// WM_ERASEBKGND.
Pixel WindowBackgroundPixel() {
    return ColorRefToRgb(GetSysColor(COLOR_WINDOW));
}

// The table maps handles to windows; order keeps the handles in order of creation. AddWindow,
// RemoveWindow and ResetWindows change both together, and walks over all windows follow order.
struct WindowTable {
    HandleTable<Window, HandleKind::Window> table;
    std::vector<HWND> order;
};

WindowTable& Windows() {
    static WindowTable windows;
    return windows;
}

// Folds a class name into the key of Handlers(). Registering and looking up must both use it, so
// that "Edit" and "EDIT" reach the same handler.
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

// Needs both a window procedure and a backing surface; a window served by a registered handler has
// no procedure and does not count.
bool IsTopLevel(const Window* w) {
    return w->proc != nullptr && !w->surface.Null();
}

// The backing image of the client area, as the host shows it.
ImageView ClientImage(const Window* w) {
    return ImageView::Of(w->surface.View(), PixelFormat::Rgb32);
}

// The icon a window shows; null without one.
ImageView IconView(HICON icon) {
    const SurfaceBuffer* image = IconImage(icon);
    return image != nullptr ? ImageView::Of(image->View(), PixelFormat::Argb32) : ImageView{};
}

}  // namespace

Window* WindowOf(HWND hwnd) {
    if (hwnd == 0)
        return nullptr;
    return Windows().table.Find(hwnd);
}

// The nearest window up the owner chain whose instance has a module decides; failing that the
// program's module, and an empty string when there is no module or it has no name.
std::string ModuleNameOf(HWND hwnd) {
    const ResourceModule* module = nullptr;
    // A few steps up the owners: a chain is never deep, and a loop ends.
    Window* w = WindowOf(hwnd);
    for (int steps = 0; w != nullptr && module == nullptr && steps < 16; ++steps) {
        module = ModuleOf(w->hInstance);
        w = WindowOf(w->parent);
    }
    if (module == nullptr)
        module = ProgramModule();
    return module != nullptr && module->module.name != nullptr ? module->module.name : "";
}

// The raw pointer is taken before the move, because the table owns the window afterwards and its
// handle can be filled in only then.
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

// Ends the window's life in the table. A Window* held across this call must not be used again.
void RemoveWindow(HWND hwnd) {
    auto& order = Windows().order;
    order.erase(std::remove(order.begin(), order.end(), hwnd), order.end());
    Windows().table.Remove(hwnd);
    ForgetFocus(hwnd);
}

// Returns a copy, so a caller can create or destroy windows while it walks the list. A handle in
// the copy may be gone by its turn: look it up with WindowOf and test for null.
std::vector<HWND> AllWindows() {
    return Windows().order;
}

// The class's own procedure comes first, then the handler registered for the class name, then
// DefWindowProc. The call runs at once and may destroy the window, so a caller that goes on
// afterwards must fetch w again with WindowOf.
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

// Gives the client area a new size: replaces the backing surface, keeps the overlapping pixels,
// marks what needs painting and sends WM_SIZE. When a DC is open the whole change, WM_SIZE
// included, is put off until ApplyPendingSize runs.
void ClientResized(HWND hwnd, int width, int height) {
    Window* w = WindowOf(hwnd);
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
        // The top left part common to both sizes is kept: going from 640x480 to 800x400 copies 640
        // pixels in each of 400 rows.
        const int keepWidth = std::min(width, old.width);
        for (int y = 0; y < std::min(height, old.height); ++y)
            std::copy(w->surface.Row(y), w->surface.Row(y) + keepWidth, next.Row(y));
        w->surface = std::move(next);
        // The host's image was a view of the replaced surface, so it must be given the new one
        // before anything else is shown.
        Driver().surfaceReplaced(hwnd, ClientImage(w));
        const Rect all{0, 0, width, height};
        // After shrinking, parts still waiting to be painted may lie outside the surface; they are
        // dropped.
        w->update.Intersect(all);
        // Either style bit repaints the whole client area, whichever side changed.
        if (w->classStyle & (CS_HREDRAW | CS_VREDRAW)) {
            Invalidate(w, all, true);
        } else {
            // Growing from 640x480 to 800x480 leaves the strip from x 640 to 800. Shrinking leaves
            // nothing, and Invalidate ignores an empty region.
            Region exposed(all);
            exposed.Subtract(Rect{0, 0, old.width, old.height});
            Invalidate(w, exposed, true);
        }
    } else if (w->sizeSent) {
        return;
    }
    // Set before the call, so a resize to the same size from inside the WM_SIZE handler returns
    // early instead of sending it again.
    w->sizeSent = true;
    CallWindow(w, WM_SIZE, SIZENORMAL, MAKELONG(width, height));
}

// EndPaint and ReleaseDC call this after closing their DC. While another DC of the window is open
// nothing happens, so the last one closed applies the size.
void ApplyPendingSize(HWND hwnd) {
    Window* w = WindowOf(hwnd);
    if (w == nullptr || !w->pendingSize.Valid() || WindowDCsOpen(hwnd))
        return;
    const Size size = w->pendingSize;
    // Cleared before the resize: the WM_SIZE handler may itself cause another size to be put off,
    // and clearing afterwards would lose it.
    w->pendingSize = Size();
    ClientResized(hwnd, size.width, size.height);
}

bool QueryEndSession() {
    std::vector<HWND> asked;
    for (HWND h : AllWindows()) {
        Window* w = WindowOf(h);
        if (w == nullptr || !IsTopLevel(w) || w->parent != 0)
            continue;
        // Noted before it is asked, so the window that refuses is told too. If the second of three
        // refuses, the first two get WM_ENDSESSION with FALSE and the third hears nothing.
        asked.push_back(h);
        if (CallWindow(w, WM_QUERYENDSESSION, 0, 0) == 0) {
            for (HWND a : asked) {
                if (Window* aw = WindowOf(a))
                    CallWindow(aw, WM_ENDSESSION, FALSE, 0);
            }
            return false;
        }
    }
    return true;
}

void ResetWindows() {
    // The DCs draw into the windows' surfaces, so they go before the table is cleared. The windows
    // are sent no WM_DESTROY here.
    ResetPaint();
    for (HWND h : AllWindows()) {
        Window* w = WindowOf(h);
        if (w != nullptr && Driver().isTopLevel(h))
            Driver().destroyTopLevel(h);
    }
    Windows().table.Clear();
    Windows().order.clear();
    ResetClasses();
    ForgetFocus(0);
}

}  // namespace zplatform

using namespace zplatform;

// Builds the window, enters it in the table, shows the host its image and menus, and then sends
// WM_CREATE. It stays hidden unless WS_VISIBLE asks for ShowWindow at the end.
HWND FAR PASCAL CreateWindow(LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int16_t x,
                             int16_t y, int16_t nWidth, int16_t nHeight, HWND hWndParent,
                             HMENU hMenu, HANDLE hInstance, LPSTR /*lpParam*/) {
    const WindowClass* c = FindClass(lpClassName);
    if (c == nullptr)
        return 0;
    if (hWndParent != 0 && WindowOf(hWndParent) == nullptr)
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

    // Width and height count as a pair: 300 by 0 gives the default 640x480, not 300x480. A width
    // of 10000 with a valid height is cut to 8192.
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
    // Menus are made once the window has its handle, so the failures above leave none behind. From
    // here on DestroyWindow destroys them, a menu passed in by the caller included.
    w->menu = hMenu != 0 ? hMenu : ClassMenu(*c, hInstance);
    if (dwStyle & WS_SYSMENU)
        w->systemMenu = MakeSystemMenu();

    TopLevelShown shown;
    shown.place = Rect{x, y, width, height};
    // The position 0, 0 counts as left open, just like CW_USEDEFAULT; 0, 50 is a real place.
    shown.placed = x != CW_USEDEFAULT && (x != 0 || y != 0);
    shown.title = w->text;
    shown.client = ClientImage(w);
    shown.icon = IconView(w->icon);
    shown.menus = MenusOf(h);
    Driver().makeTopLevel(h, shown);

    // The host already knows the window here, so WM_CREATE can use its handle. A result of -1
    // takes it down through DestroyWindow, with the usual WM_DESTROY and WM_NCDESTROY.
    if (CallWindow(w, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(h);
        return 0;
    }
    w = WindowOf(h);
    if (w == nullptr)
        return 0;
    if (dwStyle & WS_VISIBLE)
        ShowWindow(h, SW_SHOW);
    return h;
}

// Returns whether the window was visible before, not whether the call worked. Going from hidden to
// shown also invalidates the client area and may move the focus.
BOOL FAR PASCAL ShowWindow(HWND hWnd, int16_t nCmdShow) {
    Window* w = WindowOf(hWnd);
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
    w = WindowOf(hWnd);
    if (w == nullptr)
        return wasVisible ? TRUE : FALSE;
    if (show && !wasVisible && !w->surface.Null()) {
        // The first show tells the program its size, unless a resize has done so already.
        if (!w->sizeSent) {
            w->sizeSent = true;
            const Size size = w->surface.Extent();
            CallWindow(w, WM_SIZE, SIZENORMAL, MAKELONG(size.width, size.height));
            w = WindowOf(hWnd);
            if (w == nullptr)
                return FALSE;
        }
        Invalidate(w, w->surface.Bounds(), true);
        const bool activate = nCmdShow != SW_SHOWNOACTIVATE && nCmdShow != SW_SHOWNA &&
                              nCmdShow != SW_SHOWMINNOACTIVE && nCmdShow != SW_MINIMIZE;
        // Owned windows and children do not take the focus by being shown.
        if (activate && w->parent == 0)
            SetFocus(hWnd);
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL FAR PASCAL DestroyWindow(HWND hWnd) {
    Window* w = WindowOf(hWnd);
    if (w == nullptr || w->destroying)
        return FALSE;
    // Stops a second DestroyWindow, for example from the WM_DESTROY handler, from running the
    // teardown again. The handle stays valid until RemoveWindow, so handlers can still use it.
    w->destroying = true;
    ForgetFocus(hWnd);
    CallWindow(w, WM_DESTROY, 0, 0);
    // Owned windows and children go with their owner.
    for (HWND h : AllWindows()) {
        Window* child = WindowOf(h);
        if (child != nullptr && child->parent == hWnd && !child->destroying)
            DestroyWindow(h);
    }
    // Handlers have run since w was fetched; the same check follows WM_NCDESTROY.
    w = WindowOf(hWnd);
    if (w == nullptr)
        return TRUE;
    CallWindow(w, WM_NCDESTROY, 0, 0);
    w = WindowOf(hWnd);
    if (w == nullptr)
        return TRUE;
    // Done after the last message, since a handler may still have opened a DC, and before
    // RemoveWindow takes away the surface the DCs draw into.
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
    return WindowOf(hWnd) != nullptr ? TRUE : FALSE;
}

void FAR PASCAL SetWindowText(HWND hWnd, LPCSTR lpString) {
    if (WindowOf(hWnd) == nullptr)
        return;
    // The text travels as a message, so the window's own procedure or handler decides what to do
    // with it.
    SendTextMessage(hWnd, WM_SETTEXT, 0, lpString ? lpString : "");
}

int16_t FAR PASCAL GetWindowText(HWND hWnd, LPSTR lpString, int16_t nMaxCount) {
    if (lpString == nullptr || nMaxCount <= 0)
        return 0;
    // Leaves the caller a valid empty string even when the window does not exist.
    lpString[0] = '\0';
    if (WindowOf(hWnd) == nullptr)
        return 0;
    return static_cast<int16_t>(SendTextMessage(hWnd, WM_GETTEXT, static_cast<WORD>(nMaxCount),
                                                lpString, static_cast<size_t>(nMaxCount)));
}

int16_t FAR PASCAL GetWindowTextLength(HWND hWnd) {
    Window* w = WindowOf(hWnd);
    if (w == nullptr)
        return 0;
    return static_cast<int16_t>(CallWindow(w, WM_GETTEXTLENGTH, 0, 0));
}

// The size comes from the backing surface when there is one, else from the control's record, else
// from the host's widget. An unknown window gives an empty rectangle.
void FAR PASCAL GetClientRect(HWND hWnd, LPRECT lpRect) {
    if (lpRect == nullptr)
        return;
    *lpRect = RECT{0, 0, 0, 0};
    Window* w = WindowOf(hWnd);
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
    // RECT holds 16-bit values: a width of 40000 becomes 32767 rather than wrapping to a negative
    // number.
    lpRect->right = static_cast<int16_t>(std::clamp(size.width, 0, 32767));
    lpRect->bottom = static_cast<int16_t>(std::clamp(size.height, 0, 32767));
}

// Gives 0 when the parent's handle is no longer in the table, so a walk up the parents ends there.
HWND FAR PASCAL GetParent(HWND hWnd) {
    Window* w = WindowOf(hWnd);
    return w != nullptr && WindowOf(w->parent) != nullptr ? w->parent : 0;
}
