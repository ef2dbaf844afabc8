// The platform's own plain data for what it draws and shows: sizes,
// rectangles, regions as lists of rectangles, surfaces of 32-bit pixels and
// indexed images, and what a window shows on the host (its menus as rows,
// the state of its controls, the keys a person pressed). The window
// manager, the drawing services and the host drivers exchange only these.
#ifndef ZENDRY_PLATFORM_PLAIN_H
#define ZENDRY_PLATFORM_PLAIN_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "windows.h"

namespace zplatform {

// A pixel: 0xAARRGGBB.
using Pixel = uint32_t;

constexpr Pixel MakePixel(int r, int g, int b, int a = 255) {
    return (static_cast<Pixel>(a & 0xFF) << 24) | (static_cast<Pixel>(r & 0xFF) << 16) |
           (static_cast<Pixel>(g & 0xFF) << 8) | static_cast<Pixel>(b & 0xFF);
}
constexpr int PixelRed(Pixel p) {
    return static_cast<int>((p >> 16) & 0xFF);
}
constexpr int PixelGreen(Pixel p) {
    return static_cast<int>((p >> 8) & 0xFF);
}
constexpr int PixelBlue(Pixel p) {
    return static_cast<int>(p & 0xFF);
}
constexpr int PixelAlpha(Pixel p) {
    return static_cast<int>(p >> 24);
}
// Luminance with weights 11, 16 and 5 (of 32) for red, green and blue.
constexpr int PixelLuminance(Pixel p) {
    return (PixelRed(p) * 11 + PixelGreen(p) * 16 + PixelBlue(p) * 5) / 32;
}

struct Size {
    int width = -1;
    int height = -1;
    // A size at all (an unknown one is -1 x -1).
    bool Valid() const { return width >= 0 && height >= 0; }
    bool operator==(const Size&) const = default;
};

// A rectangle: left and top included, width and height pixels wide.
struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    int Left() const { return x; }
    int Top() const { return y; }
    int Right() const { return x + width; }  // not included
    int Bottom() const { return y + height; }
    bool Empty() const { return width <= 0 || height <= 0; }
    bool Contains(int px, int py) const {
        return px >= x && px < Right() && py >= y && py < Bottom();
    }
    bool Contains(const Rect& r) const {
        return !r.Empty() && r.x >= x && r.y >= y && r.Right() <= Right() && r.Bottom() <= Bottom();
    }
    // From edges, right and bottom not included; empty when they cross.
    static Rect FromEdges(int left, int top, int right, int bottom) {
        if (right <= left || bottom <= top)
            return Rect{};
        return Rect{left, top, right - left, bottom - top};
    }
    Rect Intersected(const Rect& o) const {
        return FromEdges(std::max(x, o.x), std::max(y, o.y), std::min(Right(), o.Right()),
                         std::min(Bottom(), o.Bottom()));
    }
    // The smallest rectangle holding both; an empty one adds nothing.
    Rect United(const Rect& o) const {
        if (Empty())
            return o.Empty() ? Rect{} : o;
        if (o.Empty())
            return *this;
        return FromEdges(std::min(x, o.x), std::min(y, o.y), std::max(Right(), o.Right()),
                         std::max(Bottom(), o.Bottom()));
    }
    bool operator==(const Rect&) const = default;
};

// A region: rectangles that do not overlap.
class Region {
  public:
    Region() = default;
    Region(const Rect& r) { Add(r); }  // NOLINT: a rectangle is a region

    bool Empty() const { return rects_.empty(); }
    const std::vector<Rect>& Rects() const { return rects_; }
    Rect BoundingRect() const {
        Rect r;
        for (const Rect& part : rects_)
            r = r.United(part);
        return r;
    }
    void Clear() { rects_.clear(); }

    // Adds what of r the region does not hold yet.
    void Add(const Rect& r) {
        if (r.Empty())
            return;
        std::vector<Rect> pieces{r};
        for (const Rect& have : rects_) {
            std::vector<Rect> next;
            for (const Rect& p : pieces)
                Cut(p, have, &next);
            pieces.swap(next);
            if (pieces.empty())
                return;
        }
        rects_.insert(rects_.end(), pieces.begin(), pieces.end());
        // A region of very many pieces is kept as its bounding rectangle,
        // so it never grows without bound.
        if (rects_.size() > kMaxRects) {
            const Rect all = BoundingRect();
            rects_.assign(1, all);
        }
    }
    void Add(const Region& other) {
        for (const Rect& r : other.rects_)
            Add(r);
    }
    void Subtract(const Rect& r) {
        if (r.Empty())
            return;
        std::vector<Rect> next;
        for (const Rect& p : rects_)
            Cut(p, r, &next);
        rects_.swap(next);
    }
    void Intersect(const Rect& r) {
        std::vector<Rect> next;
        for (const Rect& p : rects_) {
            Rect in = p.Intersected(r);
            if (!in.Empty())
                next.push_back(in);
        }
        rects_.swap(next);
    }

  private:
    static constexpr size_t kMaxRects = 256;

    // The parts of p outside cut, at most four.
    static void Cut(const Rect& p, const Rect& cut, std::vector<Rect>* out) {
        const Rect in = p.Intersected(cut);
        if (in.Empty()) {
            out->push_back(p);
            return;
        }
        auto keep = [out](const Rect& r) {
            if (!r.Empty())
                out->push_back(r);
        };
        keep(Rect::FromEdges(p.Left(), p.Top(), p.Right(), in.Top()));
        keep(Rect::FromEdges(p.Left(), in.Bottom(), p.Right(), p.Bottom()));
        keep(Rect::FromEdges(p.Left(), in.Top(), in.Left(), in.Bottom()));
        keep(Rect::FromEdges(in.Right(), in.Top(), p.Right(), in.Bottom()));
    }

    std::vector<Rect> rects_;
};

// A surface: rows of 32-bit pixels, `stride` bytes apart. It does not own
// the pixels.
struct Surface {
    int width = 0;
    int height = 0;
    size_t stride = 0;
    Pixel* pixels = nullptr;

    bool Null() const { return pixels == nullptr; }
    Pixel* Row(int y) const {
        return reinterpret_cast<Pixel*>(reinterpret_cast<uint8_t*>(pixels) +
                                        static_cast<size_t>(y) * stride);
    }
    Rect Bounds() const { return Rect{0, 0, width, height}; }
    Size Extent() const { return Size{width, height}; }
};

// A surface that owns its pixels; null when it has none (or memory was short).
class SurfaceBuffer {
  public:
    SurfaceBuffer() = default;
    SurfaceBuffer(int width, int height) {
        if (width <= 0 || height <= 0)
            return;
        const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
        storage_.reset(new (std::nothrow) Pixel[count]);
        if (!storage_)
            return;
        view_ = Surface{width, height, static_cast<size_t>(width) * sizeof(Pixel), storage_.get()};
    }

    bool Null() const { return view_.Null(); }
    const Surface& View() const { return view_; }
    int Width() const { return view_.width; }
    int Height() const { return view_.height; }
    Size Extent() const { return Null() ? Size{0, 0} : view_.Extent(); }
    Rect Bounds() const { return view_.Bounds(); }
    Pixel* Row(int y) const { return view_.Row(y); }
    // The pixel at (x, y); 0 outside the surface.
    Pixel At(int x, int y) const {
        return x >= 0 && y >= 0 && x < view_.width && y < view_.height ? Row(y)[x] : 0;
    }
    void Fill(Pixel p) {
        for (int y = 0; y < view_.height; ++y)
            std::fill(Row(y), Row(y) + view_.width, p);
    }

  private:
    std::unique_ptr<Pixel[]> storage_;
    Surface view_{};
};

// An image of colour indices: 1 bit per pixel (the highest bit first) or 8,
// rows `stride` bytes apart, with its palette.
struct IndexedImage {
    int width = 0;
    int height = 0;
    int bitsPixel = 8;
    size_t stride = 0;
    std::vector<Pixel> palette;
    std::vector<uint8_t> bits;
    uint8_t* Row(int y) { return bits.data() + static_cast<size_t>(y) * stride; }
    const uint8_t* Row(int y) const { return bits.data() + static_cast<size_t>(y) * stride; }
};

// The largest bitmap in bytes: no picture of this system needs more, so a
// hostile size is refused instead of being allocated (also when an image is
// decoded from the clipboard).
constexpr size_t kBitmapCeiling = size_t{1} << 30;

// ---- images the host shows ------------------------------------------------------

// How the 32-bit pixels of an image are shown: Rgb32 ignores the alpha,
// Argb32 lets the background show through where the alpha is low.
enum class PixelFormat { Rgb32, Argb32 };

// An image described plainly, for the host to show: where its pixels are,
// its size, the bytes between rows and how the pixels are read. It does not
// own the pixels; whoever hands it over says how long they stay.
struct ImageView {
    const Pixel* pixels = nullptr;
    int width = 0;
    int height = 0;
    size_t stride = 0;
    PixelFormat format = PixelFormat::Rgb32;

    bool Null() const { return pixels == nullptr; }
    static ImageView Of(const Surface& s, PixelFormat format) {
        return ImageView{s.pixels, s.width, s.height, s.stride, format};
    }
};

// ---- keys -----------------------------------------------------------------------

// What the host knows about a key message beyond MSG: the modifiers held and
// the text the key types (UTF-16).
struct KeyInfo {
    bool shift = false;
    bool control = false;
    bool alt = false;
    std::u16string text;
};

// ---- menus ----------------------------------------------------------------------

// One item of a menu. A menu and its popups are handed over as rows, depth
// first: the items of the popup a row opens follow that row, one level
// deeper.
struct MenuRow {
    int level = 0;   // 0: an item of the menu itself, 1: of one of its popups, ...
    WORD flags = 0;  // MF_CHECKED, MF_GRAYED, MF_DISABLED, MF_SEPARATOR, MF_POPUP
    WORD id = 0;     // command id; 0 for a separator or a popup
    std::string text;
    HMENU popup = 0;  // the popup this item opens
};

// The menus a top-level window shows: its menu bar and its system menu (the
// control-menu button's), each with its handle (0 for none) and its rows.
struct WindowMenus {
    HMENU menu = 0;
    std::vector<MenuRow> menuRows;
    HMENU system = 0;
    std::vector<MenuRow> systemRows;
};

// A window's menu mode (menus worked from the keyboard): which menu is open
// (-1 the control menu, else the position in the menu bar) and which of its
// items is highlighted (-1 none).
struct MenuMode {
    bool active = false;
    int position = 0;
    int item = -1;
};

// ---- dialog controls --------------------------------------------------------------

enum class ControlKind { Edit, ListBox, Button, Static };

// An item of a list box: its text, and what it stands for (the list box
// code's own marks).
struct ListItem {
    std::string text;
    DWORD data = 0;
};

// Where a list box stands: the selected item (-1 for none) and the first
// item in view.
struct ListSelection {
    int selection = -1;
    int top = 0;
    bool operator==(const ListSelection&) const = default;
};

// The frame of a list box with WS_BORDER, pixels on each side.
constexpr int kListBoxFrame = 1;

// What the host is handed to show a control of a dialog.
struct ControlShown {
    ControlKind kind = ControlKind::Static;
    DWORD style = 0;
    std::string text;  // in the platform's character set; empty for a list box
    bool enabled = true;
    bool visible = false;
    int itemHeight = 1;  // list boxes: the height of one item, pixels
};

}  // namespace zplatform

#endif  // ZENDRY_PLATFORM_PLAIN_H
