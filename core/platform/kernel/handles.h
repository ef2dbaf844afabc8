// Typed handle tables. Every handle the platform gives out is a small
// 16-bit number drawn from one shared space, so a handle of one kind never
// names an object of another kind: a window handle passed where a bitmap is
// expected simply is not found. Freed numbers are reused only after the
// rest of the space has been used, so a stale handle fails rather than
// naming a newer object.
#ifndef ZENDRY_PLATFORM_HANDLES_H
#define ZENDRY_PLATFORM_HANDLES_H

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace zplatform {

enum class HandleKind : uint8_t {
    Global,
    Local,
    Instance,
    Window,
    Menu,
    Accelerators,
    Cursor,
    Icon,
    DC,
    Bitmap,
    Brush,
    Pen,
    Font,
    Bands,
};

// Draws a fresh number (1..65535) for an object of the given kind; 0 when
// every number is in use.
uint16_t AllocateHandle(HandleKind kind);
// Gives the number back.
void ReleaseHandle(uint16_t handle);
// The kind recorded for a live handle; false when the handle is not live.
bool HandleKindOf(uint16_t handle, HandleKind* kind);

// A table of objects of one kind, keyed by handle.
template <class T, HandleKind Kind>
class HandleTable {
  public:
    // Takes ownership; returns the new handle, 0 when none is left.
    uint16_t Add(std::unique_ptr<T> object) {
        uint16_t h = AllocateHandle(Kind);
        if (h == 0)
            return 0;
        objects_[h] = std::move(object);
        return h;
    }
    // The object, or nullptr for a handle that is not a live one of this kind.
    T* Find(uint16_t h) const {
        auto it = objects_.find(h);
        return it == objects_.end() ? nullptr : it->second.get();
    }
    // Removes and returns the object; nullptr when not found.
    std::unique_ptr<T> Remove(uint16_t h) {
        auto it = objects_.find(h);
        if (it == objects_.end())
            return nullptr;
        std::unique_ptr<T> object = std::move(it->second);
        objects_.erase(it);
        ReleaseHandle(h);
        return object;
    }
    template <class F>
    void ForEach(F&& f) const {
        for (auto& [h, obj] : objects_)
            f(h, *obj);
    }
    size_t size() const { return objects_.size(); }
    void Clear() {
        for (auto& entry : objects_)
            ReleaseHandle(entry.first);
        objects_.clear();
    }

  private:
    std::unordered_map<uint16_t, std::unique_ptr<T>> objects_;
};

}  // namespace zplatform

#endif  // ZENDRY_PLATFORM_HANDLES_H
