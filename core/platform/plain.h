// The platform's own plain data for what it draws and shows: sizes,
// rectangles, regions as lists of rectangles, surfaces of 32-bit pixels and
// indexed images. The window manager, the drawing services and the host
// drivers exchange only these.
#ifndef ZENDRY_PLATFORM_PLAIN_H
#define ZENDRY_PLATFORM_PLAIN_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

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

}  // namespace zplatform

#endif  // ZENDRY_PLATFORM_PLAIN_H
