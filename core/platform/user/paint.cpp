// Painting: update regions, BeginPaint/EndPaint over the backing surface,
// GetDC/ReleaseDC, the system colours.
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "surface.h"
#include "driver.h"
#include "window.h"
#include "wm.h"

namespace zplatform {
namespace {

// The DCs that draw into each window's backing image (key 0: the screen).
std::map<HWND, std::vector<HDC>>& OpenDCs() {
    static std::map<HWND, std::vector<HDC>> dcs;
    return dcs;
}

// What a DC on the whole screen draws into: nothing anyone sees.
SurfaceBuffer& ScreenImage() {
    static SurfaceBuffer screen(1, 1);
    return screen;
}

Rect ClientRect(const Window* w) {
    return w->surface.Bounds();
}

// A rectangle from RECT's edges (right and bottom not included).
Rect FromRECT(const RECT& r) {
    return Rect::FromEdges(r.left, r.top, r.right, r.bottom);
}

HDC OpenDC(HWND hwnd, const Surface& surface, const Rect& clip) {
    HDC hdc = CreateWindowDC(hwnd, surface, clip);
    if (hdc != 0)
        OpenDCs()[hwnd].push_back(hdc);
    return hdc;
}

// Ends a DC of this window; false when it is not one. *dirty gets what it
// drew.
bool CloseDC(HWND hwnd, HDC hdc, Rect* dirty) {
    auto it = OpenDCs().find(hwnd);
    if (it == OpenDCs().end() || hdc == 0)
        return false;
    auto& list = it->second;
    auto pos = std::find(list.begin(), list.end(), hdc);
    if (pos == list.end())
        return false;
    list.erase(pos);
    if (list.empty())
        OpenDCs().erase(it);
    if (dirty)
        *dirty = DirtyRect(hdc);
    ReleaseWindowDC(hdc);
    return true;
}

}  // namespace

void Invalidate(Window* w, const Region& region, bool erase) {
    if (w == nullptr || w->surface.Null())
        return;
    Region clipped = region;
    clipped.Intersect(ClientRect(w));
    if (clipped.Empty())
        return;
    w->update.Add(clipped);
    if (erase)
        w->eraseBackground = true;
}

HWND NextWindowToPaint() {
    for (HWND h : AllWindows()) {
        Window* w = WindowOf(h);
        if (w != nullptr && w->visible && !w->surface.Null() && !w->update.Empty())
            return h;
    }
    return 0;
}

void DeliverPaint(HWND hwnd) {
    Window* w = WindowOf(hwnd);
    if (w == nullptr)
        return;
    const unsigned before = w->paintCount;
    CallWindow(w, WM_PAINT, 0, 0);
    w = WindowOf(hwnd);
    if (w != nullptr && w->paintCount == before) {
        w->update.Clear();
        w->eraseBackground = false;
    }
}

bool WindowDCsOpen(HWND hwnd) {
    return OpenDCs().count(hwnd) != 0;
}

void ReleaseWindowDCs(HWND hwnd) {
    auto it = OpenDCs().find(hwnd);
    if (it == OpenDCs().end())
        return;
    for (HDC hdc : it->second)
        ReleaseWindowDC(hdc);
    OpenDCs().erase(it);
    if (Window* w = WindowOf(hwnd))
        w->paintDC = 0;
}

void ResetPaint() {
    for (auto& [hwnd, list] : OpenDCs()) {
        for (HDC hdc : list)
            ReleaseWindowDC(hdc);
    }
    OpenDCs().clear();
}

Surface WindowSurface(HWND hwnd) {
    Window* w = WindowOf(hwnd);
    return w != nullptr ? w->surface.View() : Surface{};
}

void SurfaceChanged(HWND hwnd, const Rect& rect) {
    Window* w = WindowOf(hwnd);
    if (w == nullptr || rect.Empty())
        return;
    Driver().showSurface(hwnd, rect.Intersected(ClientRect(w)));
}

}  // namespace zplatform

using namespace zplatform;

void FAR PASCAL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) {
    Window* w = WindowOf(hWnd);
    if (w == nullptr || w->surface.Null())
        return;
    if (lpRect == nullptr) {
        Invalidate(w, ClientRect(w), bErase != 0);
        return;
    }
    if (lpRect->right <= lpRect->left || lpRect->bottom <= lpRect->top)
        return;
    Invalidate(w, FromRECT(*lpRect), bErase != 0);
}

void FAR PASCAL ValidateRect(HWND hWnd, const RECT* lpRect) {
    Window* w = WindowOf(hWnd);
    if (w == nullptr)
        return;
    if (lpRect == nullptr) {
        w->update.Clear();
    } else if (lpRect->right > lpRect->left && lpRect->bottom > lpRect->top) {
        w->update.Subtract(FromRECT(*lpRect));
    }
    if (w->update.Empty())
        w->eraseBackground = false;
}

void FAR PASCAL UpdateWindow(HWND hWnd) {
    Window* w = WindowOf(hWnd);
    if (w == nullptr || !w->visible || w->update.Empty())
        return;
    DeliverPaint(hWnd);
}

// The update region is taken (validated) here, so what is invalidated while
// the paint runs, a message box's modal loop included, asks for a new paint.
HDC FAR PASCAL BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
    if (lpPaint == nullptr)
        return 0;
    std::memset(lpPaint, 0, sizeof(*lpPaint));
    Window* w = WindowOf(hWnd);
    if (w == nullptr || w->surface.Null())
        return 0;
    ++w->paintCount;
    const Rect area = w->update.BoundingRect().Intersected(ClientRect(w));
    const bool erase = w->eraseBackground;
    w->update.Clear();
    w->eraseBackground = false;
    HDC hdc = OpenDC(hWnd, w->surface.View(), area);
    if (hdc == 0)
        return 0;
    w->paintDC = hdc;
    lpPaint->hdc = hdc;
    if (!area.Empty()) {
        lpPaint->rcPaint.left = static_cast<int16_t>(area.Left());
        lpPaint->rcPaint.top = static_cast<int16_t>(area.Top());
        lpPaint->rcPaint.right = static_cast<int16_t>(area.Right());
        lpPaint->rcPaint.bottom = static_cast<int16_t>(area.Bottom());
    }
    if (erase) {
        // TRUE when the background is still to be erased by the program.
        lpPaint->fErase = CallWindow(w, WM_ERASEBKGND, hdc, 0) == 0 ? TRUE : FALSE;
    }
    return hdc;
}

void FAR PASCAL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint) {
    if (lpPaint == nullptr)
        return;
    Rect dirty;
    if (!CloseDC(hWnd, lpPaint->hdc, &dirty))
        return;
    Window* w = WindowOf(hWnd);
    if (w == nullptr)
        return;
    if (w->paintDC == lpPaint->hdc)
        w->paintDC = 0;
    const RECT& r = lpPaint->rcPaint;
    dirty = dirty.United(FromRECT(r));
    SurfaceChanged(hWnd, dirty);
    ApplyPendingSize(hWnd);
}

HDC FAR PASCAL GetDC(HWND hWnd) {
    if (hWnd == 0)
        return OpenDC(0, ScreenImage().View(), ScreenImage().Bounds());
    Window* w = WindowOf(hWnd);
    if (w == nullptr || w->surface.Null())
        return 0;
    return OpenDC(hWnd, w->surface.View(), ClientRect(w));
}

int16_t FAR PASCAL ReleaseDC(HWND hWnd, HDC hDC) {
    Rect dirty;
    if (!CloseDC(hWnd, hDC, &dirty))
        return 0;
    if (hWnd != 0) {
        SurfaceChanged(hWnd, dirty);
        ApplyPendingSize(hWnd);
    }
    return 1;
}

// A classic light scheme: white windows with black text, grey buttons,
// a dark blue caption and selection.
DWORD FAR PASCAL GetSysColor(int16_t nIndex) {
    static const COLORREF colors[] = {
        RGB(192, 192, 192),  // COLOR_SCROLLBAR
        RGB(128, 128, 128),  // COLOR_BACKGROUND
        RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
        RGB(255, 255, 255),  // COLOR_INACTIVECAPTION
        RGB(255, 255, 255),  // COLOR_MENU
        RGB(255, 255, 255),  // COLOR_WINDOW
        RGB(0, 0, 0),        // COLOR_WINDOWFRAME
        RGB(0, 0, 0),        // COLOR_MENUTEXT
        RGB(0, 0, 0),        // COLOR_WINDOWTEXT
        RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
        RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
        RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
        RGB(255, 255, 255),  // COLOR_APPWORKSPACE
        RGB(0, 0, 128),      // COLOR_HIGHLIGHT
        RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
        RGB(192, 192, 192),  // COLOR_BTNFACE
        RGB(128, 128, 128),  // COLOR_BTNSHADOW
        RGB(128, 128, 128),  // COLOR_GRAYTEXT
        RGB(0, 0, 0),        // COLOR_BTNTEXT
    };
    if (nIndex < 0 || nIndex >= static_cast<int16_t>(sizeof(colors) / sizeof(colors[0])))
        return 0;
    return colors[nIndex];
}
