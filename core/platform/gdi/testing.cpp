// The test responder's drawing part: the record of texts drawn (test builds
// only), and bitmaps and window DCs as plain data for the host's Qt views.
#include <map>
#include <string>
#include <vector>

#include "responder.h"
#include "gdiobjects.h"
#include "surface.h"

namespace zplatform {

#ifdef ZENDRY_TEST_BUILD
namespace {

std::map<HWND, std::vector<testing::TextDrawn>>& TextRecord() {
    static std::map<HWND, std::vector<testing::TextDrawn>> record;
    return record;
}

}  // namespace

void RecordTextDrawn(HWND hwnd, int x, int y, const char* text, int count) {
    // Bounded, so a long run does not grow with every paint.
    if (auto& texts = TextRecord()[hwnd]; texts.size() < 4096)
        texts.push_back({x, y, std::string(text, static_cast<size_t>(count))});
}

void ForgetTextsDrawn() {
    TextRecord().clear();
}
#endif

namespace testing {

std::vector<TextDrawn> TextsDrawn([[maybe_unused]] HWND hwnd) {
#ifdef ZENDRY_TEST_BUILD
    auto it = TextRecord().find(hwnd);
    if (it != TextRecord().end())
        return it->second;
#endif
    return {};
}

void ClearTextsDrawn([[maybe_unused]] HWND hwnd) {
#ifdef ZENDRY_TEST_BUILD
    TextRecord().erase(hwnd);
#endif
}

bool BitmapPixels(HBITMAP hbm, IndexedImage* out) {
    return BitmapToIndexed(hbm, out);
}

HBITMAP MakeBitmap(const std::function<bool(ImageRowSink& sink)>& feed) {
    BitmapSink sink;
    if (!feed || !feed(sink))
        return 0;
    return sink.Take();
}

HDC PixelsDC(HWND hwnd, const Surface& pixels, const Rect& clip) {
    return CreateWindowDC(hwnd, pixels, clip);
}

}  // namespace testing
}  // namespace zplatform
