// The window manager and the drawing services on the console driver, in a
// process that links no Qt at all (as cuttool does): regions, windows that
// paint into their surfaces, message boxes that print.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "driver.h"
#include "plain.h"
#include "platform.h"
#include "user/wm.h"
#include "windows.h"

namespace {

using zplatform::Rect;
using zplatform::Region;

constexpr int kSide = 24;
using Grid = std::array<std::array<bool, kSide>, kSide>;

void Mark(Grid& g, const Rect& r, bool on) {
    for (int y = std::max(0, r.Top()); y < std::min(kSide, r.Bottom()); ++y)
        for (int x = std::max(0, r.Left()); x < std::min(kSide, r.Right()); ++x)
            g[y][x] = on;
}

// What the region covers, pixel by pixel; false when two of its rectangles
// overlap.
bool Cover(const Region& region, Grid* g) {
    *g = Grid{};
    for (const Rect& r : region.Rects()) {
        for (int y = r.Top(); y < r.Bottom(); ++y)
            for (int x = r.Left(); x < r.Right(); ++x) {
                if ((*g)[y][x])
                    return false;
                (*g)[y][x] = true;
            }
    }
    return true;
}

// A region holds exactly what was added less what was taken, in
// rectangles that never overlap; its bounding rectangle is that of what it
// holds.
TEST(Region, HoldsWhatWasAddedLessWhatWasTaken) {
    struct Step {
        char op;  // '+' add, '-' subtract, '&' intersect
        Rect r;
    };
    const std::vector<std::vector<Step>> cases = {
        {{'+', {2, 2, 10, 10}}, {'+', {6, 6, 10, 10}}},
        {{'+', {0, 0, 20, 20}}, {'-', {5, 5, 10, 10}}, {'+', {7, 7, 2, 2}}},
        {{'+', {0, 0, 8, 8}}, {'+', {8, 0, 8, 8}}, {'&', {4, 2, 8, 3}}},
        {{'+', {3, 3, 5, 5}}, {'-', {0, 0, 24, 24}}, {'+', {1, 20, 3, 1}}},
        {{'+', {0, 0, 0, 9}}, {'+', {4, 4, 4, -2}}, {'-', {1, 1, 0, 0}}},
        {{'+', {10, 0, 3, 24}}, {'+', {0, 10, 24, 3}}, {'-', {11, 11, 1, 1}}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        Region region;
        Grid want{};
        for (const Step& s : cases[i]) {
            if (s.op == '+') {
                region.Add(s.r);
                Mark(want, s.r, true);
            } else if (s.op == '-') {
                region.Subtract(s.r);
                Mark(want, s.r, false);
            } else {
                region.Intersect(s.r);
                Grid kept{};
                for (int y = 0; y < kSide; ++y)
                    for (int x = 0; x < kSide; ++x)
                        kept[y][x] = want[y][x] && s.r.Contains(x, y);
                want = kept;
            }
        }
        Grid have;
        ASSERT_TRUE(Cover(region, &have)) << "rectangles overlap";
        EXPECT_EQ(have, want);
        Rect bound;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                if (want[y][x])
                    bound = bound.United(Rect{x, y, 1, 1});
        EXPECT_EQ(region.BoundingRect(), bound);
        EXPECT_EQ(region.Empty(), bound.Empty());
    }
}

// A region of very many pieces becomes its bounding rectangle: it still
// holds every piece and does not grow without bound.
TEST(Region, ManyPiecesBecomeTheirBoundingRectangle) {
    Region region;
    for (int i = 0; i < 600; ++i)
        region.Add(Rect{(i % 30) * 2, (i / 30) * 2, 1, 1});
    EXPECT_LE(region.Rects().size(), 256u);
    const Rect bound = region.BoundingRect();
    EXPECT_EQ(bound, (Rect{0, 0, 59, 39}));
    for (int i = 0; i < 600; ++i) {
        Region piece(Rect{(i % 30) * 2, (i / 30) * 2, 1, 1});
        for (const Rect& r : region.Rects())
            piece.Subtract(r);
        EXPECT_TRUE(piece.Empty()) << i;
    }
}

HWND painted = 0;
LONG FAR PASCAL PaintProc(HWND hwnd, WORD msg, WORD wParam, LONG lParam) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT r{2, 3, 6, 5};
        FillRect(dc, &r, HBRUSH(GetStockObject(BLACK_BRUSH)));
        TextOut(dc, 0, 0, "text", 4);
        EndPaint(hwnd, &ps);
        painted = hwnd;
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// On the console driver a window paints into its own surface, which
// nothing shows; a message box prints its caption and text and answers
// with its default button.
TEST(ConsoleDriver, WindowsPaintAndBoxesPrint) {
    char program[] = "noqt";
    char* argv[] = {program, nullptr};
    ASSERT_TRUE(zplatform::Start(1, argv, zplatform::HostMode::Console));
    EXPECT_FALSE(zplatform::Start(1, argv, zplatform::HostMode::Windowed));
    EXPECT_STREQ(zplatform::Driver().name, "console");

    WNDCLASS wc{};
    wc.lpfnWndProc = PaintProc;
    wc.lpszClassName = "NoQt";
    wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
    ASSERT_TRUE(RegisterClass(&wc));
    HWND h = CreateWindow("NoQt", "title", WS_OVERLAPPEDWINDOW, 0, 0, 20, 10, 0, 0, 0, nullptr);
    ASSERT_NE(h, 0);
    ShowWindow(h, SW_SHOW);
    UpdateWindow(h);
    EXPECT_EQ(painted, h);
    const zplatform::Surface s = zplatform::WindowSurface(h);
    ASSERT_FALSE(s.Null());
    EXPECT_EQ(s.width, 20);
    EXPECT_EQ(s.height, 10);
    EXPECT_EQ(s.Row(3)[2], zplatform::MakePixel(0, 0, 0));
    EXPECT_EQ(s.Row(4)[5], zplatform::MakePixel(0, 0, 0));
    EXPECT_EQ(s.Row(5)[5], zplatform::MakePixel(255, 255, 255));
    EXPECT_EQ(s.Row(3)[6], zplatform::MakePixel(255, 255, 255));

    // Without a display nothing else would come: the loop ends.
    MSG msg;
    EXPECT_FALSE(GetMessage(&msg, 0, 0, 0));

    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBox(h, "Save PIC.CUT ?", "Cut", MB_YESNOCANCEL | MB_ICONQUESTION), IDYES);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Cut: Save PIC.CUT ?\n");
    EXPECT_TRUE(DestroyWindow(h));
    zplatform::Reset();
}

// A driver that fills only some of its entries runs on the console
// driver's for the rest: a window's whole life, painting, text, cursor and
// clipboard call no empty entry, and the entries it gave are the ones used.
TEST(ConsoleDriver, StandsInForTheEntriesADriverLeavesEmpty) {
    char program[] = "noqt";
    char* argv[] = {program, nullptr};
    ASSERT_TRUE(zplatform::Start(1, argv, zplatform::HostMode::Console));
    zplatform::HostDriver partial{};
    partial.name = "partial";
    partial.screenSize = [] { return zplatform::Size{800, 600}; };
    zplatform::SetDriver(&partial);
    EXPECT_STREQ(zplatform::Driver().name, "partial");

    WNDCLASS wc{};
    wc.lpfnWndProc = PaintProc;
    wc.lpszClassName = "Partial";
    wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    ASSERT_TRUE(RegisterClass(&wc));
    HWND h = CreateWindow("Partial", "title", WS_OVERLAPPEDWINDOW | WS_SYSMENU, 0, 0, 20, 10, 0, 0,
                          0, nullptr);
    ASSERT_NE(h, 0);
    painted = 0;
    ShowWindow(h, SW_SHOW);
    UpdateWindow(h);
    EXPECT_EQ(painted, h);
    SetWindowText(h, "renamed");
    EXPECT_NE(ChangeMenu(GetSystemMenu(h, FALSE), 0, "About...", 200, MF_APPEND), 0);
    SetCursor(LoadCursor(0, IDC_WAIT));
    SetFocus(h);
    EnableWindow(h, FALSE);
    EnableWindow(h, TRUE);
    HDC dc = GetDC(h);
    EXPECT_NE(dc, 0);
    EXPECT_TRUE(TextOut(dc, 1, 1, "x", 1));
    ReleaseDC(h, dc);
    EXPECT_FALSE(OpenClipboard(h) && GetClipboardData(CF_BITMAP) != 0);
    CloseClipboard();
    MessageBeep(0);
    EXPECT_EQ(GetDeviceCaps(0, HORZRES), 800);
    EXPECT_EQ(GetDeviceCaps(0, VERTRES), 600);
    EXPECT_TRUE(DestroyWindow(h));
    zplatform::Reset();

    zplatform::SetDriver(nullptr);
    EXPECT_STREQ(zplatform::Driver().name, "console");
}

}  // namespace
