// Cursors and icons: the platform's standard cursors, the cursor shown, and
// icons made from the programs' two-colour icon resources.
#include <map>

#include "driver.h"
#include "handles.h"
#include "resfind.h"
#include "wm.h"

namespace zplatform {
namespace {

// The largest icon side accepted from a resource.
constexpr int kMaxIconSide = 256;

struct Cursor {
    CursorShape shape = CursorShape::Arrow;
};

struct Icon {
    SurfaceBuffer image;
};

struct CursorState {
    HandleTable<Cursor, HandleKind::Cursor> cursors;
    std::map<CursorShape, HCURSOR> standard;
    HandleTable<Icon, HandleKind::Icon> icons;
    std::map<const void*, HICON> loadedIcons;  // resource (or standard id) -> handle
    HCURSOR current = 0;
    bool set = false;  // SetCursor has been called since the start
};

CursorState& S() {
    static CursorState s;
    return s;
}

HCURSOR StandardCursor(CursorShape shape) {
    auto it = S().standard.find(shape);
    if (it != S().standard.end() && S().cursors.Find(it->second) != nullptr)
        return it->second;
    auto c = std::make_unique<Cursor>();
    c->shape = shape;
    HCURSOR h = S().cursors.Add(std::move(c));
    if (h != 0)
        S().standard[shape] = h;
    return h;
}

bool Bit(const BYTE* row, int x) {
    return (row[x / 8] >> (7 - x % 8)) & 1;
}

// AND 1, XOR 0: the background shows (transparent); AND 1, XOR 1: the
// background inverted, shown black; AND 0: XOR gives black (0) or white (1).
SurfaceBuffer IconFromMasks(const IconResource& res) {
    SurfaceBuffer image(res.width, res.height);
    if (image.Null())
        return image;
    const int rowBytes = (res.width + 7) / 8;
    for (int y = 0; y < res.height; ++y) {
        const BYTE* andRow = res.andMask + static_cast<size_t>(y) * rowBytes;
        const BYTE* xorRow = res.xorMask + static_cast<size_t>(y) * rowBytes;
        Pixel* line = image.Row(y);
        for (int x = 0; x < res.width; ++x) {
            const bool a = Bit(andRow, x);
            const bool xr = Bit(xorRow, x);
            if (a && !xr)
                line[x] = MakePixel(0, 0, 0, 0);
            else if (a || !xr)
                line[x] = MakePixel(0, 0, 0);
            else
                line[x] = MakePixel(255, 255, 255);
        }
    }
    return image;
}

// The platform's own application icon: a white window with a black frame
// and a dark caption.
SurfaceBuffer StandardIcon() {
    SurfaceBuffer image(32, 32);
    image.Fill(MakePixel(0, 0, 0, 0));
    for (int y = 4; y < 28; ++y) {
        for (int x = 2; x < 30; ++x) {
            const bool frame = y == 4 || y == 27 || x == 2 || x == 29;
            const bool caption = y < 9;
            image.Row(y)[x] = frame     ? MakePixel(0, 0, 0)
                              : caption ? MakePixel(0, 0, 128)
                                        : MakePixel(255, 255, 255);
        }
    }
    return image;
}

HICON AddIcon(const void* key, SurfaceBuffer image) {
    auto it = S().loadedIcons.find(key);
    if (it != S().loadedIcons.end() && S().icons.Find(it->second) != nullptr)
        return it->second;
    auto icon = std::make_unique<Icon>();
    icon->image = std::move(image);
    HICON h = S().icons.Add(std::move(icon));
    if (h != 0)
        S().loadedIcons[key] = h;
    return h;
}

}  // namespace

bool CursorShapeOf(HCURSOR cursor, CursorShape* shape) {
    Cursor* c = S().cursors.Find(cursor);
    if (c == nullptr)
        return false;
    if (shape)
        *shape = c->shape;
    return true;
}

HCURSOR CurrentCursorHandle() {
    if (!S().set)
        return StandardCursor(CursorShape::Arrow);
    return S().cursors.Find(S().current) ? S().current : 0;
}

const SurfaceBuffer* IconImage(HICON icon) {
    Icon* i = S().icons.Find(icon);
    return i ? &i->image : nullptr;
}

void ResetCursors() {
    S().cursors.Clear();
    S().icons.Clear();
    S() = CursorState{};
    Driver().showCursorShape(CursorShape::Arrow);
}

}  // namespace zplatform

using namespace zplatform;

// The platform's cursors (IDC_ARROW, IDC_IBEAM, IDC_WAIT, IDC_CROSS), from
// no instance; the programs have no cursor resources of their own.
HCURSOR FAR PASCAL LoadCursor(HANDLE hInstance, LPCSTR lpCursorName) {
    if (hInstance != 0 || lpCursorName == nullptr || !IS_INTRESOURCE(lpCursorName))
        return 0;
    switch (reinterpret_cast<uintptr_t>(lpCursorName)) {
        case 32512:
            return StandardCursor(CursorShape::Arrow);
        case 32513:
            return StandardCursor(CursorShape::IBeam);
        case 32514:
            return StandardCursor(CursorShape::Wait);
        case 32515:
            return StandardCursor(CursorShape::Cross);
        default:
            return 0;
    }
}

// Shows the cursor and returns the one it replaced; 0 hides the cursor. A
// handle that is not a cursor changes nothing and returns 0.
HCURSOR FAR PASCAL SetCursor(HCURSOR hCursor) {
    CursorShape shape = CursorShape::None;
    if (hCursor != 0 && !CursorShapeOf(hCursor, &shape))
        return 0;
    const HCURSOR previous = CurrentCursorHandle();
    S().current = hCursor;
    S().set = true;
    Driver().showCursorShape(shape);
    return previous;
}

// An icon resource of the instance, or with no instance the platform's
// IDI_APPLICATION; 0 for a missing or malformed icon.
HICON FAR PASCAL LoadIcon(HANDLE hInstance, LPCSTR lpIconName) {
    if (lpIconName == nullptr)
        return 0;
    if (hInstance == 0) {
        if (lpIconName != IDI_APPLICATION)
            return 0;
        static const int standardKey = 0;
        return AddIcon(&standardKey, StandardIcon());
    }
    const IconResource* res = FindIcon(hInstance, lpIconName);
    if (res == nullptr || res->andMask == nullptr || res->xorMask == nullptr)
        return 0;
    if (res->width <= 0 || res->height <= 0 || res->width > kMaxIconSide ||
        res->height > kMaxIconSide)
        return 0;
    return AddIcon(res, IconFromMasks(*res));
}
