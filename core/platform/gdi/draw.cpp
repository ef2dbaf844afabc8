// Drawing into device contexts: block transfers, filled rectangles, text
// and lines, on window DCs (the window's backing image, true colours, within
// the DC's clip) and on memory DCs (the selected bitmap's bits, each colour
// turned into the bitmap's nearest pixel value). Text goes through the host
// driver, which has the fonts.
#include <algorithm>
#include <string>
#include <vector>

#include "driver.h"
#include "gdiobjects.h"
#include "surface.h"

namespace zplatform {
namespace {

// Where a DC may draw, in its own coordinates.
Rect DrawableRect(const DeviceContext& dc) {
    if (dc.window)
        return dc.clip;
    if (const Bitmap* bm = SelectedBitmap(dc))
        return Rect{0, 0, bm->width, bm->height};
    return Rect();
}

void FillIndices(Bitmap& bm, const Rect& r, uint8_t index) {
    std::vector<uint8_t> row(static_cast<size_t>(r.width), index);
    for (int y = r.Top(); y < r.Bottom(); ++y)
        WriteIndices(bm, r.Left(), y, r.width, row.data());
}

// Draws onto a part of a bitmap: the part is turned into screen colours,
// painted (in coordinates relative to the part), and every pixel whose
// colour changed is written back as the bitmap's nearest pixel value.
template <class Paint>
void PaintOnBitmap(Bitmap& bm, const Rect& part, Paint&& paint) {
    SurfaceBuffer work(part.width, part.height);
    SurfaceBuffer before(part.width, part.height);
    if (work.Null() || before.Null())
        return;
    std::vector<uint8_t> scratch(static_cast<size_t>(part.width));
    for (int y = 0; y < part.height; ++y) {
        ReadColors(bm, part.Left(), part.Top() + y, part.width, work.Row(y), scratch.data());
        std::copy(work.Row(y), work.Row(y) + part.width, before.Row(y));
    }
    paint(work.View());
    for (int y = 0; y < part.height; ++y) {
        const Pixel* now = work.Row(y);
        const Pixel* was = before.Row(y);
        for (int x = 0; x < part.width; ++x) {
            if (now[x] == was[x])
                continue;
            uint8_t index = NearestIndex(bm.planes, bm.bitsPixel, now[x]);
            WriteIndices(bm, part.Left() + x, part.Top() + y, 1, &index);
        }
    }
}

}  // namespace

}  // namespace zplatform

using namespace zplatform;

BOOL FAR PASCAL BitBlt(HDC hDestDC, int16_t x, int16_t y, int16_t nWidth, int16_t nHeight,
                       HDC hSrcDC, int16_t xSrc, int16_t ySrc, DWORD dwRop) {
    DeviceContext* dst = FindDC(hDestDC);
    DeviceContext* src = FindDC(hSrcDC);
    if (dst == nullptr || src == nullptr || dwRop != static_cast<DWORD>(SRCCOPY))
        return FALSE;
    const Bitmap* from = SelectedBitmap(*src);
    if (from == nullptr)
        return FALSE;  // only memory DCs are sources
    if (nWidth <= 0 || nHeight <= 0)
        return TRUE;
    // The destination rectangle, cut to the source bitmap's extent and to
    // what the destination can show: only that part is converted.
    Rect target = Rect{x, y, nWidth, nHeight}
                      .Intersected(Rect{x - xSrc, y - ySrc, from->width, from->height})
                      .Intersected(DrawableRect(*dst));
    if (target.Empty())
        return TRUE;
    const int sx = target.Left() - x + xSrc;
    const int sy = target.Top() - y + ySrc;

    if (!dst->window) {
        Bitmap* to = SelectedBitmap(*dst);
        if (to == nullptr)
            return FALSE;
        CopyPixels(*to, target.Left(), target.Top(), *from, sx, sy, target.width, target.height);
        return TRUE;
    }

    const Surface& surface = dst->surface;
    std::vector<uint8_t> scratch(static_cast<size_t>(target.width));
    for (int r = 0; r < target.height; ++r) {
        Pixel* line = surface.Row(target.Top() + r) + target.Left();
        ReadColors(*from, sx, sy + r, target.width, line, scratch.data());
    }
    dst->dirty = dst->dirty.United(target);
    return TRUE;
}

int16_t FAR PASCAL FillRect(HDC hDC, const RECT* lpRect, HBRUSH hBrush) {
    DeviceContext* dc = FindDC(hDC);
    const Brush* brush = Brushes().Find(hBrush);
    if (dc == nullptr || lpRect == nullptr || brush == nullptr)
        return 0;
    if (brush->hollow)
        return 1;
    Rect r = Rect::FromEdges(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom)
                 .Intersected(DrawableRect(*dc));
    if (r.Empty())
        return 1;
    const Pixel color = ColorRefToRgb(brush->color);
    if (dc->window) {
        for (int y = r.Top(); y < r.Bottom(); ++y) {
            Pixel* line = dc->surface.Row(y);
            std::fill(line + r.Left(), line + r.Right(), color);
        }
        dc->dirty = dc->dirty.United(r);
    } else if (Bitmap* bm = SelectedBitmap(*dc)) {
        FillIndices(*bm, r, NearestIndex(bm->planes, bm->bitsPixel, color));
    }
    return 1;
}

// Sets one of the context's colours (its red, green and blue only) and
// returns the one it had; 0 for a handle that is no context.
static COLORREF ReplaceColor(HDC hDC, COLORREF DeviceContext::*color, COLORREF crColor) {
    DeviceContext* dc = FindDC(hDC);
    if (dc == nullptr)
        return 0;
    COLORREF previous = dc->*color;
    dc->*color = crColor & 0x00FFFFFFu;
    return previous;
}

COLORREF FAR PASCAL SetTextColor(HDC hDC, COLORREF crColor) {
    return ReplaceColor(hDC, &DeviceContext::textColor, crColor);
}

COLORREF FAR PASCAL SetBkColor(HDC hDC, COLORREF crColor) {
    return ReplaceColor(hDC, &DeviceContext::bkColor, crColor);
}

int16_t FAR PASCAL SetBkMode(HDC hDC, int16_t nBkMode) {
    DeviceContext* dc = FindDC(hDC);
    if (dc == nullptr || (nBkMode != TRANSPARENT && nBkMode != OPAQUE))
        return 0;
    int16_t previous = dc->bkMode;
    dc->bkMode = nBkMode;
    return previous;
}

BOOL FAR PASCAL TextOut(HDC hDC, int16_t x, int16_t y, LPCSTR lpString, int16_t nCount) {
    DeviceContext* dc = FindDC(hDC);
    if (dc == nullptr || nCount < 0 || (lpString == nullptr && nCount > 0))
        return FALSE;
    if (nCount == 0)
        return TRUE;
    if (dc->window)
        RecordTextDrawn(dc->hwnd, x, y, lpString, nCount);
    const HostDriver& driver = Driver();
    if (!driver.hasFonts())
        return TRUE;  // no fonts without a display: the text is only recorded
    const Rect area = driver.textArea(x, y, lpString, nCount).Intersected(DrawableRect(*dc));
    if (area.Empty())
        return TRUE;
    const Pixel color = ColorRefToRgb(dc->textColor);
    const Pixel background = ColorRefToRgb(dc->bkColor);
    const Pixel* fill = dc->bkMode == OPAQUE ? &background : nullptr;
    if (dc->window) {
        driver.drawText(dc->surface, dc->clip, x, y, lpString, nCount, color, fill);
        dc->dirty = dc->dirty.United(area);
    } else if (Bitmap* bm = SelectedBitmap(*dc)) {
        PaintOnBitmap(*bm, area, [&](const Surface& part) {
            driver.drawText(part, part.Bounds(), x - area.x, y - area.y, lpString, nCount, color,
                            fill);
        });
    }
    return TRUE;
}

DWORD FAR PASCAL MoveTo(HDC hDC, int16_t x, int16_t y) {
    DeviceContext* dc = FindDC(hDC);
    if (dc == nullptr)
        return 0;
    DWORD previous = static_cast<DWORD>(MAKELONG(dc->posX, dc->posY));
    dc->posX = x;
    dc->posY = y;
    return previous;
}

BOOL FAR PASCAL LineTo(HDC hDC, int16_t x, int16_t y) {
    DeviceContext* dc = FindDC(hDC);
    if (dc == nullptr)
        return FALSE;
    const Pen* pen = Pens().Find(dc->pen);
    const int x0 = dc->posX, y0 = dc->posY, x1 = x, y1 = y;
    dc->posX = x;
    dc->posY = y;
    if (pen == nullptr || pen->hollow)
        return TRUE;
    const Rect bounds = DrawableRect(*dc);
    const Pixel color = ColorRefToRgb(pen->color);
    Bitmap* bm = dc->window ? nullptr : SelectedBitmap(*dc);
    const uint8_t index = bm ? NearestIndex(bm->planes, bm->bitsPixel, color) : 0;
    const bool onSurface = dc->window && !dc->surface.Null();
    Rect drawn;
    auto plot = [&](int px, int py) {
        if (!bounds.Contains(px, py))
            return;
        if (bm) {
            WriteIndices(*bm, px, py, 1, &index);
        } else if (onSurface) {
            dc->surface.Row(py)[px] = color;
        }
        drawn = drawn.United(Rect{px, py, 1, 1});
    };
    // Every pixel from the start up to, but not including, the end point.
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int stepX = x0 < x1 ? 1 : -1, stepY = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    int px = x0, py = y0;
    while (px != x1 || py != y1) {
        plot(px, py);
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            px += stepX;
        }
        if (e2 <= dx) {
            err += dx;
            py += stepY;
        }
    }
    if (dc->window)
        dc->dirty = dc->dirty.United(drawn);
    return TRUE;
}
