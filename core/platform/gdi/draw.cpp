// Drawing into device contexts: block transfers, filled rectangles, text
// and lines, on window DCs (the window's backing image, true colours, within
// the DC's clip) and on memory DCs (the selected bitmap's bits, each colour
// turned into the bitmap's nearest pixel value).
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "../testing.h"
#include "gdiobjects.h"
#include "surface.h"

namespace zplatform {
namespace {

std::map<HWND, std::vector<testing::TextDrawn>>& TextRecord() {
    static std::map<HWND, std::vector<testing::TextDrawn>> record;
    return record;
}

bool HaveGui() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

bool Has32BitPixels(const QImage& image) {
    switch (image.format()) {
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
            return true;
        default:
            return false;
    }
}

// Where a DC may draw, in its own coordinates.
QRect DrawableRect(const DeviceContext& dc) {
    if (dc.window)
        return dc.clip;
    if (const Bitmap* bm = SelectedBitmap(dc))
        return QRect(0, 0, bm->width, bm->height);
    return QRect();
}

// A rectangle from RECT's edges (right and bottom not included), in int so
// nothing overflows.
QRect FromEdges(int left, int top, int right, int bottom) {
    if (right <= left || bottom <= top)
        return QRect();
    return QRect(left, top, right - left, bottom - top);
}

void FillIndices(Bitmap& bm, const QRect& r, uint8_t index) {
    std::vector<uint8_t> row(static_cast<size_t>(r.width()), index);
    for (int y = r.top(); y <= r.bottom(); ++y)
        WriteIndices(bm, r.left(), y, r.width(), row.data());
}

// Draws with QPainter onto a part of a bitmap: the part is turned into
// screen colours, painted, and every pixel whose colour changed is written
// back as the bitmap's nearest pixel value.
template <class Paint>
void PaintOnBitmap(Bitmap& bm, const QRect& part, Paint&& paint) {
    QImage work(part.size(), QImage::Format_ARGB32);
    if (work.isNull())
        return;
    std::vector<uint8_t> scratch(static_cast<size_t>(part.width()));
    for (int y = 0; y < part.height(); ++y)
        ReadColors(bm, part.left(), part.top() + y, part.width(),
                   reinterpret_cast<QRgb*>(work.scanLine(y)), scratch.data());
    const QImage before = work.copy();
    {
        QPainter painter(&work);
        painter.translate(-part.left(), -part.top());
        paint(painter);
    }
    for (int y = 0; y < part.height(); ++y) {
        const QRgb* now = reinterpret_cast<const QRgb*>(work.constScanLine(y));
        const QRgb* was = reinterpret_cast<const QRgb*>(before.constScanLine(y));
        for (int x = 0; x < part.width(); ++x) {
            if (now[x] == was[x])
                continue;
            uint8_t index = NearestIndex(bm.planes, bm.bitsPixel, now[x]);
            WriteIndices(bm, part.left() + x, part.top() + y, 1, &index);
        }
    }
}

}  // namespace

void RecordTextDrawn(HWND hwnd, int x, int y, const char* text, int count) {
    // Kept for the test responder; bounded, so a long run does not grow with every paint.
    if (auto& texts = TextRecord()[hwnd]; texts.size() < 4096)
        texts.push_back({x, y, std::string(text, static_cast<size_t>(count))});
}

void ForgetTextsDrawn() {
    TextRecord().clear();
}

std::vector<testing::TextDrawn> testing::TextsDrawn(HWND hwnd) {
    auto it = TextRecord().find(hwnd);
    return it == TextRecord().end() ? std::vector<TextDrawn>{} : it->second;
}

void testing::ClearTextsDrawn(HWND hwnd) {
    TextRecord().erase(hwnd);
}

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
    QRect target = QRect(x, y, nWidth, nHeight)
                       .intersected(QRect(x - xSrc, y - ySrc, from->width, from->height))
                       .intersected(DrawableRect(*dst));
    if (target.isEmpty())
        return TRUE;
    const int sx = target.left() - x + xSrc;
    const int sy = target.top() - y + ySrc;

    if (!dst->window) {
        Bitmap* to = SelectedBitmap(*dst);
        if (to == nullptr)
            return FALSE;
        CopyPixels(*to, target.left(), target.top(), *from, sx, sy, target.width(),
                   target.height());
        return TRUE;
    }

    QImage* surface = dst->surface;
    std::vector<uint8_t> scratch(static_cast<size_t>(target.width()));
    if (Has32BitPixels(*surface)) {
        for (int r = 0; r < target.height(); ++r) {
            QRgb* line =
                reinterpret_cast<QRgb*>(surface->scanLine(target.top() + r)) + target.left();
            ReadColors(*from, sx, sy + r, target.width(), line, scratch.data());
        }
    } else {
        QImage part(target.size(), QImage::Format_RGB32);
        if (part.isNull())
            return FALSE;
        for (int r = 0; r < target.height(); ++r)
            ReadColors(*from, sx, sy + r, target.width(), reinterpret_cast<QRgb*>(part.scanLine(r)),
                       scratch.data());
        QPainter painter(surface);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(target.topLeft(), part);
    }
    dst->dirty = dst->dirty.united(target);
    return TRUE;
}

int16_t FAR PASCAL FillRect(HDC hDC, const RECT* lpRect, HBRUSH hBrush) {
    DeviceContext* dc = FindDC(hDC);
    const Brush* brush = Brushes().Find(hBrush);
    if (dc == nullptr || lpRect == nullptr || brush == nullptr)
        return 0;
    if (brush->hollow)
        return 1;
    QRect r = FromEdges(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom)
                  .intersected(DrawableRect(*dc));
    if (r.isEmpty())
        return 1;
    const QRgb color = ColorRefToRgb(brush->color);
    if (dc->window) {
        QImage* surface = dc->surface;
        if (Has32BitPixels(*surface)) {
            for (int y = r.top(); y <= r.bottom(); ++y) {
                QRgb* line = reinterpret_cast<QRgb*>(surface->scanLine(y));
                std::fill(line + r.left(), line + r.left() + r.width(), color);
            }
        } else {
            QPainter painter(surface);
            painter.fillRect(r, QColor::fromRgb(color));
        }
        dc->dirty = dc->dirty.united(r);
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
    if (!HaveGui())
        return TRUE;  // no fonts without a display: the text is only recorded
    const QString text = TextFromAnsi(lpString, nCount);
    const QFontMetrics fm(SystemFont());
    const QRect cell(x, y, std::max(1, fm.horizontalAdvance(text)), fm.height());
    const QRect inked = cell.united(fm.boundingRect(text).translated(x, y + fm.ascent()));
    auto paint = [&](QPainter& painter) {
        if (dc->bkMode == OPAQUE)
            painter.fillRect(cell, QColor::fromRgb(ColorRefToRgb(dc->bkColor)));
        painter.setFont(SystemFont());
        painter.setPen(QColor::fromRgb(ColorRefToRgb(dc->textColor)));
        painter.drawText(x, y + fm.ascent(), text);
    };
    const QRect area = inked.intersected(DrawableRect(*dc));
    if (area.isEmpty())
        return TRUE;
    if (dc->window) {
        QPainter painter(dc->surface);
        painter.setClipRect(dc->clip);
        paint(painter);
        dc->dirty = dc->dirty.united(area);
    } else if (Bitmap* bm = SelectedBitmap(*dc)) {
        PaintOnBitmap(*bm, area, paint);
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
    const QRect bounds = DrawableRect(*dc);
    const QRgb color = ColorRefToRgb(pen->color);
    Bitmap* bm = dc->window ? nullptr : SelectedBitmap(*dc);
    const uint8_t index = bm ? NearestIndex(bm->planes, bm->bitsPixel, color) : 0;
    QImage* surface = dc->window ? dc->surface : nullptr;
    const bool direct = surface && Has32BitPixels(*surface);
    QRect drawn;
    auto plot = [&](int px, int py) {
        if (!bounds.contains(px, py))
            return;
        if (bm) {
            WriteIndices(*bm, px, py, 1, &index);
        } else if (direct) {
            reinterpret_cast<QRgb*>(surface->scanLine(py))[px] = color;
        } else if (surface) {
            surface->setPixelColor(px, py, QColor::fromRgb(color));
        }
        drawn = drawn.united(QRect(px, py, 1, 1));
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
        dc->dirty = dc->dirty.united(drawn);
    return TRUE;
}
