// Drawing objects and device contexts: the handle tables, the stock
// objects, selecting objects into DCs and deleting them, and the reset.
//
// Ownership rules: a stock object is never deleted (DeleteObject says TRUE
// and leaves it); an object selected into a DC is not deleted (FALSE) until
// it is selected out or the DC is gone; a bitmap is selected into at most
// one DC at a time, except the stock 1 x 1 bitmap every memory DC starts
// with.
#include <array>

#include "gdiobjects.h"
#include "surface.h"

namespace zplatform {
namespace {

// Caches only the handles; the objects themselves live in the handle tables. A zero entry means
// the object has not been made yet, and each one is made the first time it is asked for.
struct StockObjects {
    std::array<HBRUSH, 6> brushes{};
    std::array<HPEN, 3> pens{};
    HFONT font = 0;
    HBITMAP bitmap = 0;
};

StockObjects& Stock() {
    static StockObjects stock;
    return stock;
}

// Takes an index from 0 to 5 and does not check it, so callers must: GetStockObject tests the
// range first and NewDC passes a constant.
HBRUSH StockBrush(int index) {
    static constexpr COLORREF kColors[6] = {RGB(255, 255, 255), RGB(192, 192, 192),
                                            RGB(128, 128, 128), RGB(64, 64, 64),
                                            RGB(0, 0, 0),       RGB(0, 0, 0)};
    // A reference into the cache, so the assignment below also stores the new handle for the next
    // call.
    HBRUSH& h = Stock().brushes[static_cast<size_t>(index)];
    // The Find test also covers a cached handle whose object has left the table; the brush is then
    // made again.
    if (h == 0 || Brushes().Find(h) == nullptr) {
        auto b = std::make_unique<Brush>();
        b->color = kColors[index];
        // The hollow brush still has a colour entry, but FillRect returns before reading it.
        b->hollow = index == NULL_BRUSH;
        b->stock = true;
        h = Brushes().Add(std::move(b));
    }
    return h;
}

// The index counts from WHITE_PEN: 0 is white, 1 black and 2 the hollow pen, whose black is never
// drawn because LineTo stops at hollow.
HPEN StockPen(int index) {
    static constexpr COLORREF kColors[3] = {RGB(255, 255, 255), RGB(0, 0, 0), RGB(0, 0, 0)};
    HPEN& h = Stock().pens[static_cast<size_t>(index)];
    if (h == 0 || Pens().Find(h) == nullptr) {
        auto p = std::make_unique<Pen>();
        p->color = kColors[index];
        p->hollow = index == 2;
        p->stock = true;
        h = Pens().Add(std::move(p));
    }
    return h;
}

HFONT StockFont() {
    HFONT& h = Stock().font;
    if (h == 0 || Fonts().Find(h) == nullptr)
        h = Fonts().Add(std::make_unique<Font>());
    return h;
}

// Can return 0 when NewBitmap fails. The cache then holds 0, so the next call tries again.
HBITMAP StockBitmap() {
    HBITMAP& h = Stock().bitmap;
    if (h == 0 || FindBitmap(h) == nullptr) {
        h = NewBitmap(1, 1, 1, 1);
        if (Bitmap* bm = FindBitmap(h))
            bm->stock = true;
    }
    return h;
}

// Leaves bitmap at 0, which is right for window DCs; CreateCompatibleDC fills it in for memory
// DCs.
std::unique_ptr<DeviceContext> NewDC() {
    auto dc = std::make_unique<DeviceContext>();
    dc->brush = StockBrush(WHITE_BRUSH);
    dc->pen = StockPen(1);  // black
    dc->font = StockFont();
    return dc;
}

// True when any DC has h selected.
bool SelectedAnywhere(HANDLE h) {
    // Brushes and pens keep no note of who uses them, so DeleteObject has to walk all DCs here.
    // Bitmaps avoid the walk through selectedInto.
    bool found = false;
    DCs().ForEach([&](uint16_t, const DeviceContext& dc) {
        if (dc.bitmap == h || dc.brush == h || dc.pen == h || dc.font == h)
            found = true;
    });
    return found;
}

void DropDC(HDC hdc) {
    // Remove hands over the DC, which stays alive until this function ends, so its bitmap handle
    // can still be read after the table has let it go.
    std::unique_ptr<DeviceContext> dc = DCs().Remove(hdc);
    // Unmarks the bitmap so that it can be deleted or selected elsewhere. The stock bitmap never
    // matches, as its selectedInto stays 0.
    if (dc && dc->bitmap != 0)
        if (Bitmap* bm = FindBitmap(dc->bitmap); bm && bm->selectedInto == hdc)
            bm->selectedInto = 0;
}

}  // namespace

HandleTable<Bitmap, HandleKind::Bitmap>& Bitmaps() {
    static HandleTable<Bitmap, HandleKind::Bitmap> table;
    return table;
}
HandleTable<Brush, HandleKind::Brush>& Brushes() {
    static HandleTable<Brush, HandleKind::Brush> table;
    return table;
}
HandleTable<Pen, HandleKind::Pen>& Pens() {
    static HandleTable<Pen, HandleKind::Pen> table;
    return table;
}
HandleTable<Font, HandleKind::Font>& Fonts() {
    static HandleTable<Font, HandleKind::Font> table;
    return table;
}
HandleTable<DeviceContext, HandleKind::DC>& DCs() {
    static HandleTable<DeviceContext, HandleKind::DC> table;
    return table;
}

DeviceContext* FindDC(HANDLE h) {
    return DCs().Find(h);
}

Bitmap* SelectedBitmap(const DeviceContext& dc) {
    if (dc.window)
        return nullptr;
    return FindBitmap(dc.bitmap);
}

HDC CreateWindowDC(HWND hwnd, const Surface& surface, const Rect& clip) {
    if (surface.Null())
        return 0;
    std::unique_ptr<DeviceContext> dc = NewDC();
    dc->window = true;
    dc->hwnd = hwnd;
    dc->surface = surface;
    // The drawing calls write straight into surface rows after cutting to clip alone, so a clip
    // reaching past the surface would let them write outside the image.
    dc->clip = clip.Intersected(surface.Bounds());
    return DCs().Add(std::move(dc));
}

bool ReleaseWindowDC(HDC hdc) {
    DeviceContext* dc = FindDC(hdc);
    // Memory DCs are refused here, and DeleteDC refuses window DCs, so each kind ends only through
    // its own call.
    if (dc == nullptr || !dc->window)
        return false;
    DropDC(hdc);
    return true;
}

Rect DirtyRect(HDC hdc) {
    DeviceContext* dc = FindDC(hdc);
    if (dc == nullptr || !dc->window)
        return Rect();
    return dc->dirty;
}

void ResetGdi() {
    ForgetTextsDrawn();
    DCs().Clear();
    Bitmaps().Clear();
    Brushes().Clear();
    Pens().Clear();
    Fonts().Clear();
    // The cached handles must go along with the tables: if a table gave an old number to a new
    // object, the Find tests above would accept that object as the stock one.
    Stock() = StockObjects{};
}

}  // namespace zplatform

using namespace zplatform;

HDC FAR PASCAL CreateCompatibleDC(HDC hDC) {
    // A handle of 0 is accepted; any other must name a live DC, though nothing is copied from it.
    if (hDC != 0 && FindDC(hDC) == nullptr)
        return 0;
    HBITMAP stock = StockBitmap();
    if (stock == 0)
        return 0;
    std::unique_ptr<DeviceContext> dc = NewDC();
    dc->bitmap = stock;
    return DCs().Add(std::move(dc));
}

BOOL FAR PASCAL DeleteDC(HDC hDC) {
    DeviceContext* dc = FindDC(hDC);
    if (dc == nullptr || dc->window)
        return FALSE;
    DropDC(hDC);
    return TRUE;
}

HANDLE FAR PASCAL GetStockObject(int16_t nIndex) {
    if (nIndex >= WHITE_BRUSH && nIndex <= NULL_BRUSH)
        return StockBrush(nIndex);
    // Turns the stock number into a pen index, for example NULL_PEN: 8 - 6 = 2, the hollow pen.
    if (nIndex >= WHITE_PEN && nIndex <= NULL_PEN)
        return StockPen(nIndex - WHITE_PEN);
    if (nIndex == SYSTEM_FONT)
        return StockFont();
    return 0;
}

HBRUSH FAR PASCAL CreateSolidBrush(COLORREF crColor) {
    auto b = std::make_unique<Brush>();
    // Keeps red, green and blue and drops the top byte: 0x02FF8040 becomes 0x00FF8040.
    b->color = crColor & 0x00FFFFFFu;
    return Brushes().Add(std::move(b));
}

HPEN FAR PASCAL CreatePen(int16_t nPenStyle, int16_t nWidth, COLORREF crColor) {
    (void)nWidth;  // lines are one pixel wide
    constexpr int16_t kNullStyle = 5;
    if (nPenStyle < 0 || nPenStyle > 6)
        return 0;
    auto p = std::make_unique<Pen>();
    p->color = crColor & 0x00FFFFFFu;
    // Of the accepted styles 0 to 6, only 5 draws nothing; the others all give a solid line.
    p->hollow = nPenStyle == kNullStyle;
    return Pens().Add(std::move(p));
}

// Returns the handle that was selected before, so the caller can put it back later; 0 means
// nothing changed.
HANDLE FAR PASCAL SelectObject(HDC hDC, HANDLE hObject) {
    DeviceContext* dc = FindDC(hDC);
    HandleKind kind;
    if (dc == nullptr || !HandleKindOf(hObject, &kind))
        return 0;
    switch (kind) {
        case HandleKind::Bitmap: {
            Bitmap* bm = FindBitmap(hObject);
            if (bm == nullptr || dc->window)
                return 0;
            // Must come before the next test, which would find selectedInto naming this same DC
            // and refuse.
            if (dc->bitmap == hObject)
                return hObject;
            // A selectedInto naming a DC that no longer exists does not block the selection.
            if (!bm->stock && bm->selectedInto != 0 && FindDC(bm->selectedInto) != nullptr)
                return 0;  // already in another DC
            HBITMAP previous = dc->bitmap;
            // Frees the outgoing bitmap for other DCs, but only if this DC is the one it is marked
            // with.
            if (Bitmap* old = FindBitmap(previous); old && old->selectedInto == hDC)
                old->selectedInto = 0;
            if (!bm->stock)
                bm->selectedInto = hDC;
            dc->bitmap = hObject;
            return previous;
        }
        case HandleKind::Brush: {
            if (Brushes().Find(hObject) == nullptr)
                return 0;
            HBRUSH previous = dc->brush;
            dc->brush = hObject;
            return previous;
        }
        case HandleKind::Pen: {
            if (Pens().Find(hObject) == nullptr)
                return 0;
            HPEN previous = dc->pen;
            dc->pen = hObject;
            return previous;
        }
        case HandleKind::Font: {
            if (Fonts().Find(hObject) == nullptr)
                return 0;
            HFONT previous = dc->font;
            dc->font = hObject;
            return previous;
        }
        default:
            return 0;
    }
}

BOOL FAR PASCAL DeleteObject(HANDLE hObject) {
    HandleKind kind;
    if (!HandleKindOf(hObject, &kind))
        return FALSE;
    switch (kind) {
        case HandleKind::Bitmap: {
            Bitmap* bm = FindBitmap(hObject);
            if (bm == nullptr)
                return FALSE;
            if (bm->stock)
                return TRUE;
            // The mark counts only while its DC is alive, as in SelectObject.
            if (bm->selectedInto != 0 && FindDC(bm->selectedInto) != nullptr)
                return FALSE;
            Bitmaps().Remove(hObject);
            return TRUE;
        }
        case HandleKind::Brush: {
            Brush* b = Brushes().Find(hObject);
            if (b == nullptr)
                return FALSE;
            if (b->stock)
                return TRUE;
            if (SelectedAnywhere(hObject))
                return FALSE;
            Brushes().Remove(hObject);
            return TRUE;
        }
        case HandleKind::Pen: {
            Pen* p = Pens().Find(hObject);
            if (p == nullptr)
                return FALSE;
            if (p->stock)
                return TRUE;
            if (SelectedAnywhere(hObject))
                return FALSE;
            Pens().Remove(hObject);
            return TRUE;
        }
        case HandleKind::Font:
            return Fonts().Find(hObject) != nullptr ? TRUE : FALSE;  // the one font is stock
        default:
            return FALSE;
    }
}
