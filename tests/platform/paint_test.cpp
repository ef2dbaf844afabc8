// Painting: update regions, WM_ERASEBKGND and WM_PAINT, the backing image,
// resizing, and message boxes during a paint.
#include <QWidget>

#include "host/qt.h"
#include "platformtest.h"
#include "user/window.h"

using namespace platformtest;
namespace zt = zplatform::testing;

namespace {

// Paints a black rectangle at (10, 20) - (30, 25) and keeps what BeginPaint said.
struct Painter {
    // Each entry is copied after EndPaint, one per WM_PAINT handled. Tests clear the vector so
    // that only later paints are counted.
    std::vector<PAINTSTRUCT> paints;
    // Returning 0 marks WM_PAINT as answered here; an empty optional leaves every other message
    // unhandled by this painter.
    std::optional<LONG> operator()(HWND hwnd, WORD msg, WORD, LONG) {
        if (msg != WM_PAINT)
            return std::nullopt;
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        EXPECT_NE(hdc, 0);
        // Right and bottom are exclusive, so the black pixels run from x 10 to 29 and y 20 to 24.
        // The pixel checks in the tests rely on these edges.
        RECT r{10, 20, 30, 25};
        FillRect(hdc, &r, GetStockObject(BLACK_BRUSH));
        EndPaint(hwnd, &ps);
        paints.push_back(ps);
        return 0;
    }
};

}  // namespace

TEST_F(PlatformTest, APaintDrawsIntoTheBackingImage) {
    RegisterTestClass();
    Painter painter;
    // std::ref is needed: behaviour would otherwise hold a copy, and the paints would be recorded
    // there instead of in this painter.
    behaviour = std::ref(painter);
    HWND h = MakeMainWindow();
    // No pump comes before this check: the first paint has already happened when MakeMainWindow
    // returns.
    ASSERT_EQ(painter.paints.size(), 1u);
    // This reference points into the vector, so ps must not be read once paints is cleared below.
    const PAINTSTRUCT& ps = painter.paints[0];
    EXPECT_EQ(ps.rcPaint.left, 0);
    EXPECT_EQ(ps.rcPaint.top, 0);
    EXPECT_EQ(ps.rcPaint.right, 640);
    EXPECT_EQ(ps.rcPaint.bottom, 480);
    // No class brush: DefWindowProc did not erase, so the program is told to.
    EXPECT_TRUE(ps.fErase);
    const QImage* image = zt::WindowImage(h);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), QSize(640, 480));
    EXPECT_EQ(Pixel(h, 10, 20), 0x000000u);
    EXPECT_EQ(Pixel(h, 29, 24), 0x000000u);
    EXPECT_EQ(Pixel(h, 30, 24), 0xFFFFFFu);
    EXPECT_EQ(Pixel(h, 9, 20), 0xFFFFFFu);
    // Nothing left to paint.
    painter.paints.clear();
    EXPECT_TRUE(zt::PumpMessages());
    EXPECT_TRUE(painter.paints.empty());
}

TEST_F(PlatformTest, InvalidationsCoalesceIntoOnePaintOfTheirBounds) {
    RegisterTestClass();
    Painter painter;
    behaviour = std::ref(painter);
    HWND h = MakeMainWindow();
    painter.paints.clear();
    events.clear();
    // The bounds take the least left and top, min(5, 100) = 5 and min(6, 50) = 6, and the greatest
    // right and bottom, max(20, 120) = 120 and max(30, 60) = 60. Invalidating a again adds
    // nothing.
    RECT a{5, 6, 20, 30};
    RECT b{100, 50, 120, 60};
    InvalidateRect(h, &a, FALSE);
    InvalidateRect(h, &b, FALSE);
    InvalidateRect(h, &a, FALSE);
    EXPECT_TRUE(zt::PumpMessages());
    ASSERT_EQ(painter.paints.size(), 1u);
    const RECT& r = painter.paints[0].rcPaint;
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, 6);
    EXPECT_EQ(r.right, 120);
    EXPECT_EQ(r.bottom, 60);
    // All three calls passed FALSE for the erase flag, so neither fErase nor an erase message may
    // appear.
    EXPECT_FALSE(painter.paints[0].fErase);
    EXPECT_TRUE(EventsOf(WM_ERASEBKGND).empty());

    // Validated before the paint: nothing is painted.
    painter.paints.clear();
    InvalidateRect(h, &a, TRUE);
    ValidateRect(h, &a);
    InvalidateRect(h, nullptr, TRUE);
    ValidateRect(h, nullptr);
    EXPECT_TRUE(zt::PumpMessages());
    EXPECT_TRUE(painter.paints.empty());
    // Outside the client area, or empty: nothing to paint either.
    RECT outside{700, 500, 800, 600};
    // Left equals right, so the rectangle has no width although it is 30 high.
    RECT empty{50, 50, 50, 80};
    InvalidateRect(h, &outside, TRUE);
    InvalidateRect(h, &empty, TRUE);
    EXPECT_TRUE(zt::PumpMessages());
    EXPECT_TRUE(painter.paints.empty());
}

TEST_F(PlatformTest, TheClassBrushErasesBeforeThePaint) {
    RegisterTestClass(GetStockObject(GRAY_BRUSH));
    Painter painter;
    behaviour = std::ref(painter);
    HWND h = MakeMainWindow();
    ASSERT_EQ(painter.paints.size(), 1u);
    EXPECT_FALSE(painter.paints[0].fErase);
    // This point lies outside the painter's black rectangle, so it shows what the class brush
    // left.
    const QRgb grey = Pixel(h, 300, 300);
    EXPECT_NE(grey, 0xFFFFFFu);
    EXPECT_EQ(qRed(grey), qGreen(grey));
    // Black surviving here shows the order: an erase after the paint would have covered it with
    // grey.
    EXPECT_EQ(Pixel(h, 10, 20), 0x000000u);
    // The erase message carries the paint's DC.
    std::vector<Event> erases = EventsOf(WM_ERASEBKGND);
    ASSERT_EQ(erases.size(), 1u);
    EXPECT_EQ(erases[0].wParam, painter.paints[0].hdc);
}

TEST_F(PlatformTest, AProcedureThatDoesNotPaintDoesNotSpinTheQueue) {
    RegisterTestClass();
    behaviour = [](HWND, WORD msg, WORD, LONG) -> std::optional<LONG> {
        // The update region is never validated here, yet the pump below has to return after
        // delivering a single WM_PAINT.
        if (msg == WM_PAINT)
            return 0;  // neither BeginPaint nor DefWindowProc
        return std::nullopt;
    };
    HWND h = MakeMainWindow();
    // The window's creation also reaches this procedure, so its events are dropped before
    // counting.
    events.clear();
    InvalidateRect(h, nullptr, TRUE);
    EXPECT_TRUE(zt::PumpMessages());
    EXPECT_EQ(EventsOf(WM_PAINT).size(), 1u);
}

TEST_F(PlatformTest, GetDCDrawsIntoTheImageAndIsReleasedOnce) {
    RegisterTestClass();
    HWND h = MakeMainWindow();
    HDC hdc = GetDC(h);
    ASSERT_NE(hdc, 0);
    TEXTMETRIC tm{};
    EXPECT_TRUE(GetTextMetrics(hdc, &tm));
    EXPECT_GT(tm.tmHeight, 0);
    RECT r{0, 0, 4, 4};
    FillRect(hdc, &r, GetStockObject(BLACK_BRUSH));
    // ReleaseDC answers 1 for a DC it released and 0 for one it did not, so the repeated call must
    // fail.
    EXPECT_EQ(ReleaseDC(h, hdc), 1);
    EXPECT_EQ(ReleaseDC(h, hdc), 0);
    EXPECT_EQ(Pixel(h, 3, 3), 0x000000u);
    // A DC of one window is not released through another.
    HDC screen = GetDC(0);
    ASSERT_NE(screen, 0);
    // The refused release must leave the DC held, or the correct release on the next line could
    // not return 1.
    EXPECT_EQ(ReleaseDC(h, screen), 0);
    EXPECT_EQ(ReleaseDC(0, screen), 1);
}

TEST_F(PlatformTest, AResizeSendsSizeAndRepaintsTheWholeClientArea) {
    RegisterTestClass();
    Painter painter;
    behaviour = std::ref(painter);
    HWND h = MakeMainWindow();
    zt::PumpMessages();
    painter.paints.clear();
    events.clear();
    zplatform::Window* w = zplatform::WindowOf(h);
    ASSERT_NE(zplatform::QtWidget(w->hwnd), nullptr);
    // The size is changed by a difference from the widget's own, giving a client area of 640 - 140
    // = 500 by 480 - 80 = 400.
    zplatform::QtWidget(w->hwnd)->resize(zplatform::QtWidget(w->hwnd)->width() - 140,
                                         zplatform::QtWidget(w->hwnd)->height() - 80);
    zt::PumpMessages();
    std::vector<Event> sizes = EventsOf(WM_SIZE);
    ASSERT_EQ(sizes.size(), 1u);
    // WM_SIZE packs the new client width in the low word of lParam and the height in the high
    // word.
    EXPECT_EQ(sizes[0].lParam, MAKELONG(500, 400));
    RECT r;
    GetClientRect(h, &r);
    EXPECT_EQ(r.right, 500);
    EXPECT_EQ(r.bottom, 400);
    ASSERT_EQ(painter.paints.size(), 1u);
    // Shrinking exposes nothing new, so a paint of the full 500 by 400 comes from the redraw
    // styles the class has by default.
    EXPECT_EQ(painter.paints[0].rcPaint.right, 500);
    EXPECT_EQ(painter.paints[0].rcPaint.bottom, 400);
    EXPECT_TRUE(painter.paints[0].fErase);
    EXPECT_EQ(zt::WindowImage(h)->size(), QSize(500, 400));
}

TEST_F(PlatformTest, WithoutRedrawStylesOnlyTheExposedPartIsPainted) {
    // The first 0 gives no class brush, the second takes away the redraw styles.
    RegisterTestClass(0, 0);
    Painter painter;
    behaviour = std::ref(painter);
    HWND h = MakeMainWindow();
    zt::PumpMessages();
    painter.paints.clear();
    zplatform::Window* w = zplatform::WindowOf(h);
    // Growing the width by 60 takes the client area from 640 to 700, so only the strip between
    // those two is invalid.
    zplatform::QtWidget(w->hwnd)->resize(zplatform::QtWidget(w->hwnd)->width() + 60,
                                         zplatform::QtWidget(w->hwnd)->height());
    zt::PumpMessages();
    ASSERT_EQ(painter.paints.size(), 1u);
    EXPECT_EQ(painter.paints[0].rcPaint.left, 640);
    EXPECT_EQ(painter.paints[0].rcPaint.right, 700);
    // What was drawn before stays.
    EXPECT_EQ(Pixel(h, 10, 20), 0x000000u);
}

TEST_F(PlatformTest, AMessageBoxDuringAPaintWorksAndPaintsGoOnDuringABox) {
    RegisterTestClass();
    int inPaintAnswer = -1;
    // This must stay false until the responder is set, because MakeMainWindow already causes a
    // paint.
    bool askInPaint = false;
    behaviour = [&](HWND hwnd, WORD msg, WORD, LONG) -> std::optional<LONG> {
        if (msg != WM_PAINT)
            return std::nullopt;
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        // The box runs between BeginPaint and EndPaint, so hdc has to remain usable for the
        // FillRect that follows.
        if (askInPaint)
            inPaintAnswer = MessageBox(hwnd, "in paint", "Paint", MB_OK);
        RECT r{0, 0, 8, 8};
        FillRect(hdc, &r, GetStockObject(BLACK_BRUSH));
        EndPaint(hwnd, &ps);
        return 0;
    };
    HWND h = MakeMainWindow();
    zt::SetMessageBoxResponder([](const zt::MessageBoxCall&) -> int16_t { return IDOK; });

    // A box opened inside WM_PAINT is answered, and the paint completes.
    askInPaint = true;
    InvalidateRect(h, nullptr, TRUE);
    EXPECT_TRUE(zt::PumpMessages());
    EXPECT_EQ(inPaintAnswer, IDOK);
    EXPECT_EQ(Pixel(h, 7, 7), 0x000000u);
    // Taking the boxes also empties the record, so the count at the end covers the second half
    // alone.
    ASSERT_EQ(zt::TakeMessageBoxes().size(), 1u);

    // While a box is up the window is repainted; a box opened by that paint
    // while the first is open gets 0.
    events.clear();
    // -1 is neither IDOK nor 0, so finding 0 later proves that the inner call was made and
    // refused.
    inPaintAnswer = -1;
    InvalidateRect(h, nullptr, TRUE);
    // Nothing pumps before this call, so the pending WM_PAINT is delivered while MessageBox runs,
    // and askInPaint is still true. IDOK is no button of MB_YESNO: the responder's answer comes
    // back as given.
    EXPECT_EQ(MessageBox(h, "outer", "Outer", MB_YESNO), IDOK);
    EXPECT_EQ(EventsOf(WM_PAINT).size(), 1u);
    EXPECT_EQ(inPaintAnswer, 0);
    std::vector<zt::MessageBoxCall> shown = zt::TakeMessageBoxes();
    // The refused inner box leaves no entry in the record.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "outer");
}
