// Painting: update regions, BeginPaint/EndPaint over the backing image,
// GetDC/ReleaseDC, the system colours.
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "../gdi/surface.h"
#include "../host/host.h"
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
QImage& ScreenImage() {
    static QImage screen(1, 1, QImage::Format_RGB32);
    return screen;
}

QRect ClientRect(const Window* w) {
    return QRect(QPoint(0, 0), w->surface.size());
}

HDC OpenDC(HWND hwnd, QImage* surface, const QRect& clip) {
    HDC hdc = CreateWindowDC(hwnd, surface, clip);
    if (hdc != 0)
        OpenDCs()[hwnd].push_back(hdc);
    return hdc;
}

// Ends a DC of this window; false when it is not one. *dirty gets what it
// drew.
bool CloseDC(HWND hwnd, HDC hdc, QRect* dirty) {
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

void Invalidate(Window* w, const QRegion& region, bool erase) {
    if (w == nullptr || w->surface.isNull())
        return;
    const QRegion clipped = region.intersected(ClientRect(w));
    if (clipped.isEmpty())
        return;
    w->update += clipped;
    if (erase)
        w->eraseBackground = true;
}

HWND NextWindowToPaint() {
    for (HWND h : AllWindows()) {
        Window* w = FindWindow(h);
        if (w != nullptr && w->visible && !w->surface.isNull() && !w->update.isEmpty())
            return h;
    }
    return 0;
}

void DeliverPaint(HWND hwnd) {
    Window* w = FindWindow(hwnd);
    if (w == nullptr)
        return;
    const unsigned before = w->paintCount;
    CallWindow(w, WM_PAINT, 0, 0);
    w = FindWindow(hwnd);
    if (w != nullptr && w->paintCount == before) {
        w->update = QRegion();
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
    if (Window* w = FindWindow(hwnd))
        w->paintDC = 0;
}

void ResetPaint() {
    for (auto& [hwnd, list] : OpenDCs()) {
        for (HDC hdc : list)
            ReleaseWindowDC(hdc);
    }
    OpenDCs().clear();
}

QImage* WindowSurface(HWND hwnd) {
    Window* w = FindWindow(hwnd);
    return w != nullptr && !w->surface.isNull() ? &w->surface : nullptr;
}

void SurfaceChanged(HWND hwnd, const QRect& rect) {
    Window* w = FindWindow(hwnd);
    if (w == nullptr || rect.isEmpty())
        return;
    host::ShowSurface(w, rect.intersected(ClientRect(w)));
}

}  // namespace zplatform

using namespace zplatform;

void FAR PASCAL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) {
    Window* w = FindWindow(hWnd);
    if (w == nullptr || w->surface.isNull())
        return;
    if (lpRect == nullptr) {
        Invalidate(w, ClientRect(w), bErase != 0);
        return;
    }
    if (lpRect->right <= lpRect->left || lpRect->bottom <= lpRect->top)
        return;
    Invalidate(
        w, QRect(QPoint(lpRect->left, lpRect->top), QPoint(lpRect->right - 1, lpRect->bottom - 1)),
        bErase != 0);
}

void FAR PASCAL ValidateRect(HWND hWnd, const RECT* lpRect) {
    Window* w = FindWindow(hWnd);
    if (w == nullptr)
        return;
    if (lpRect == nullptr) {
        w->update = QRegion();
    } else if (lpRect->right > lpRect->left && lpRect->bottom > lpRect->top) {
        w->update -=
            QRect(QPoint(lpRect->left, lpRect->top), QPoint(lpRect->right - 1, lpRect->bottom - 1));
    }
    if (w->update.isEmpty())
        w->eraseBackground = false;
}

void FAR PASCAL UpdateWindow(HWND hWnd) {
    Window* w = FindWindow(hWnd);
    if (w == nullptr || !w->visible || w->update.isEmpty())
        return;
    DeliverPaint(hWnd);
}

// The update region is taken (validated) here, so what is invalidated while
// the paint runs, a message box's modal loop included, asks for a new paint.
HDC FAR PASCAL BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
    if (lpPaint == nullptr)
        return 0;
    std::memset(lpPaint, 0, sizeof(*lpPaint));
    Window* w = FindWindow(hWnd);
    if (w == nullptr || w->surface.isNull())
        return 0;
    ++w->paintCount;
    const QRect area = w->update.boundingRect().intersected(ClientRect(w));
    const bool erase = w->eraseBackground;
    w->update = QRegion();
    w->eraseBackground = false;
    HDC hdc = OpenDC(hWnd, &w->surface, area);
    if (hdc == 0)
        return 0;
    w->paintDC = hdc;
    lpPaint->hdc = hdc;
    if (!area.isEmpty()) {
        lpPaint->rcPaint.left = static_cast<int16_t>(area.left());
        lpPaint->rcPaint.top = static_cast<int16_t>(area.top());
        lpPaint->rcPaint.right = static_cast<int16_t>(area.right() + 1);
        lpPaint->rcPaint.bottom = static_cast<int16_t>(area.bottom() + 1);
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
    QRect dirty;
    if (!CloseDC(hWnd, lpPaint->hdc, &dirty))
        return;
    Window* w = FindWindow(hWnd);
    if (w == nullptr)
        return;
    if (w->paintDC == lpPaint->hdc)
        w->paintDC = 0;
    const RECT& r = lpPaint->rcPaint;
    if (r.right > r.left && r.bottom > r.top)
        dirty = dirty.united(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)));
    SurfaceChanged(hWnd, dirty);
    ApplyPendingSize(hWnd);
}

HDC FAR PASCAL GetDC(HWND hWnd) {
    if (hWnd == 0)
        return OpenDC(0, &ScreenImage(), ScreenImage().rect());
    Window* w = FindWindow(hWnd);
    if (w == nullptr || w->surface.isNull())
        return 0;
    return OpenDC(hWnd, &w->surface, ClientRect(w));
}

int16_t FAR PASCAL ReleaseDC(HWND hWnd, HDC hDC) {
    QRect dirty;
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
