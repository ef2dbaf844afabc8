// Classes, windows, the queue and the default window procedure.
#include <QWidget>

#include "host/qt.h"
#include "platformtest.h"
#include "user/window.h"
#include "user/wm.h"

using namespace platformtest;
namespace zt = zplatform::testing;

// One WNDCLASS is reused and changed a field at a time, so each refusal has one cause. "Other" is
// refused without a procedure and accepted later, which shows that the failed attempt did not take
// the name.
TEST_F(PlatformTest, ClassesAreRefusedWhenDuplicateOrWithoutProcedure) {
    RegisterTestClass();
    WNDCLASS wc{};
    wc.lpfnWndProc = TestWndProc;
    wc.lpszClassName = "TEST";  // the same name in another case
    EXPECT_FALSE(RegisterClass(&wc));
    wc.lpszClassName = "Other";
    wc.lpfnWndProc = nullptr;
    EXPECT_FALSE(RegisterClass(&wc));
    wc.lpfnWndProc = TestWndProc;
    wc.lpszClassName = nullptr;
    EXPECT_FALSE(RegisterClass(&wc));
    EXPECT_FALSE(RegisterClass(nullptr));
    wc.lpszClassName = "Other";
    EXPECT_TRUE(RegisterClass(&wc));
    EXPECT_EQ(CreateWindow("NoSuchClass", "x", WS_CAPTION, 0, 0, 0, 0, 0, 0, instance, nullptr), 0);
}

TEST_F(PlatformTest, TheProgramsStartUpAndMessageLoopRunToTheQuitMessage) {
    RegisterTestClass();
    // Ends the program as a main window usually does: destruction posts the quit message, whose
    // code 3 is checked at the end.
    behaviour = [](HWND, WORD msg, WORD, LONG) -> std::optional<LONG> {
        if (msg == WM_DESTROY) {
            PostQuitMessage(3);
            return 0;
        }
        return std::nullopt;
    };
    HWND h = CreateWindow("Test", "Title", WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, 0, 0, 0, 0,
                          0, instance, nullptr);
    ASSERT_NE(h, 0);
    EXPECT_TRUE(IsWindow(h));
    // Creation alone records just WM_CREATE; size and paint messages are looked for only after
    // ShowWindow and UpdateWindow.
    EXPECT_EQ(Messages(), std::vector<WORD>{WM_CREATE});

    // Zero position and size: a 640 x 480 client area.
    RECT r;
    GetClientRect(h, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 640);
    EXPECT_EQ(r.bottom, 480);

    events.clear();
    EXPECT_FALSE(ShowWindow(h, SW_SHOWNORMAL));  // was hidden
    UpdateWindow(h);
    std::vector<Event> sizes = EventsOf(WM_SIZE);
    ASSERT_FALSE(sizes.empty());
    // The client width is in the low word and the height in the high word.
    EXPECT_EQ(sizes.front().lParam, MAKELONG(640, 480));
    // UpdateWindow painted at once: erase first, then the paint.
    std::vector<WORD> painting = Messages({WM_ERASEBKGND, WM_PAINT});
    ASSERT_GE(painting.size(), 2u);
    // WM_PAINT is recorded first because TestWndProc logs a message on entry, and the erase is
    // sent while that paint is still being handled, from BeginPaint.
    EXPECT_EQ(painting[0], WM_PAINT);
    EXPECT_EQ(painting[1], WM_ERASEBKGND);

    events.clear();
    EXPECT_TRUE(PostMessage(h, WM_USER + 5, 9, 10));
    MSG msg{};
    ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.hwnd, h);
    EXPECT_EQ(msg.message, WM_USER + 5);
    EXPECT_EQ(msg.wParam, 9);
    EXPECT_EQ(msg.lParam, 10);
    TranslateMessage(&msg);
    DispatchMessage(&msg);
    EXPECT_EQ(Messages(), std::vector<WORD>{WM_USER + 5});

    // DestroyWindow sends WM_DESTROY before it returns, so the quit is already pending when
    // GetMessage is called. GetMessage returns FALSE for WM_QUIT but still fills in msg, with the
    // exit code in wParam.
    EXPECT_TRUE(DestroyWindow(h));
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3);
}

// The work is requested in the reverse of the expected order: paint, quit, then two posts. The
// posts must arrive first and in their own order, then the quit. The quit is delivered once, so
// the next GetMessage returns the paint that is still due.
TEST_F(PlatformTest, PostedMessagesComeBeforeTheQuitMessageAndPaintLast) {
    RegisterTestClass();
    HWND h = MakeMainWindow();
    InvalidateRect(h, nullptr, TRUE);
    PostQuitMessage(0);
    PostMessage(h, WM_USER, 1, 0);
    PostMessage(h, WM_USER, 2, 0);
    MSG msg{};
    ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.wParam, 1);
    ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.wParam, 2);
    EXPECT_FALSE(GetMessage(&msg, 0, 0, 0));
    ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.message, WM_PAINT);
    EXPECT_EQ(msg.hwnd, h);
}

TEST_F(PlatformTest, CloseButtonSendsCloseAndTheProgramDecides) {
    RegisterTestClass();
    HWND h = MakeMainWindow();
    // Captured by reference, so changing it later changes the answer without installing a new
    // behaviour.
    bool keep = true;
    behaviour = [&](HWND, WORD msg, WORD, LONG) -> std::optional<LONG> {
        if (msg == WM_CLOSE && keep)
            return 0;
        return std::nullopt;
    };
    events.clear();
    zt::CloseWindow(h);
    EXPECT_EQ(Messages({WM_CLOSE, WM_DESTROY}), std::vector<WORD>{WM_CLOSE});
    EXPECT_TRUE(IsWindow(h));

    // The window manager's close button on the real frame.
    zplatform::Window* w = zplatform::WindowOf(h);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(zplatform::QtWidget(w->hwnd), nullptr);
    events.clear();
    // Qt's own close would hide the widget, so it must still be visible right after the call. The
    // messages are pumped before the log is checked, so WM_CLOSE may also arrive through the
    // queue.
    zplatform::QtWidget(w->hwnd)->close();
    EXPECT_TRUE(zplatform::QtWidget(w->hwnd)->isVisible());
    zt::PumpMessages();
    EXPECT_EQ(Messages({WM_CLOSE, WM_DESTROY}), std::vector<WORD>{WM_CLOSE});

    // WM_CLOSE now falls through to DefWindowProc, which destroys the window; hence WM_DESTROY
    // follows.
    keep = false;
    events.clear();
    zt::CloseWindow(h);
    EXPECT_EQ(Messages({WM_CLOSE, WM_DESTROY}), (std::vector<WORD>{WM_CLOSE, WM_DESTROY}));
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(PlatformTest, WindowTextGoesThroughTheMessagesAndShowsInTheTitle) {
    RegisterTestClass();
    HWND h = MakeMainWindow();
    SetWindowText(h, "Zendry Cut File Utility - PIC.CUT");
    char buffer[64];
    EXPECT_EQ(GetWindowText(h, buffer, sizeof buffer), 33);
    EXPECT_STREQ(buffer, "Zendry Cut File Utility - PIC.CUT");
    EXPECT_EQ(GetWindowTextLength(h), 33);
    // At most nMaxCount - 1 characters and a zero.
    char small[7];
    std::memset(small, 'x', sizeof small);
    // With a count of 5, four characters and the zero fill small[0] to small[4]; the 'x' in
    // small[5] shows that nothing was written beyond them.
    EXPECT_EQ(GetWindowText(h, small, 5), 4);
    EXPECT_STREQ(small, "Zend");
    EXPECT_EQ(small[5], 'x');
    EXPECT_EQ(zplatform::QtWidget(h)->windowTitle(), QString("Zendry Cut File Utility - PIC.CUT"));
    std::vector<Event> sets = EventsOf(WM_SETTEXT);
    // The log still holds the messages of creation, so a count of one also shows that the first
    // title was set without WM_SETTEXT.
    EXPECT_EQ(sets.size(), 1u);
}

TEST_F(PlatformTest, TheSessionAsksEveryWindowAndStopsAtTheFirstNo) {
    RegisterTestClass();
    HWND a = MakeMainWindow();
    HWND b = MakeMainWindow();
    // The window created first is asked first, so b refuses only after a has agreed, and both have
    // been asked by then.
    behaviour = [&](HWND h, WORD msg, WORD, LONG) -> std::optional<LONG> {
        if (msg == WM_QUERYENDSESSION && h == b)
            return 0;
        return std::nullopt;
    };
    events.clear();
    EXPECT_FALSE(zplatform::QueryEndSession());
    std::vector<Event> asked = EventsOf(WM_QUERYENDSESSION);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].hwnd, a);
    EXPECT_EQ(asked[1].hwnd, b);
    // After a refusal, the windows that were asked also get WM_ENDSESSION. When all agree, as
    // below, QueryEndSession sends none.
    EXPECT_EQ(EventsOf(WM_ENDSESSION).size(), 2u);
    behaviour = nullptr;  // DefWindowProc answers 1
    events.clear();
    EXPECT_TRUE(zplatform::QueryEndSession());
    EXPECT_EQ(EventsOf(WM_QUERYENDSESSION).size(), 2u);
    EXPECT_TRUE(EventsOf(WM_ENDSESSION).empty());
}

TEST_F(PlatformTest, FocusMovesWithKillAndSetFocus) {
    RegisterTestClass();
    HWND a = MakeMainWindow();
    EXPECT_EQ(GetFocus(), a);
    HWND b = MakeMainWindow();
    EXPECT_EQ(GetFocus(), b);
    events.clear();
    // SetFocus returns the previous holder. The loser is told before the winner, and nothing else
    // is sent.
    EXPECT_EQ(SetFocus(a), b);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].hwnd, b);
    EXPECT_EQ(events[0].msg, WM_KILLFOCUS);
    EXPECT_EQ(events[1].hwnd, a);
    EXPECT_EQ(events[1].msg, WM_SETFOCUS);
    DestroyWindow(a);
    // Focus does not pass to b, although that window still exists.
    EXPECT_EQ(GetFocus(), 0);
}

TEST_F(PlatformTest, StaleAndWrongHandlesFailWithoutHarm) {
    RegisterTestClass();
    HWND h = MakeMainWindow();
    // Both menu handles are fetched while the window lives, because they are needed below as
    // handles that died with it.
    HMENU menu = GetMenu(h);
    HMENU sys = GetSystemMenu(h, FALSE);
    ASSERT_NE(menu, 0);
    ASSERT_NE(sys, 0);
    ASSERT_TRUE(DestroyWindow(h));
    EXPECT_FALSE(DestroyWindow(h));

    // The cases are a destroyed window, null, a number never handed out, and handles of other
    // kinds: a module and a menu.
    const HANDLE wrong[] = {h, static_cast<HANDLE>(0), static_cast<HANDLE>(0xFFFF), instance, menu};
    for (HANDLE x : wrong) {
        SCOPED_TRACE(x);
        EXPECT_FALSE(IsWindow(x));
        EXPECT_FALSE(ShowWindow(x, SW_SHOW));
        UpdateWindow(x);
        SetWindowText(x, "text");
        // Filled beforehand, like the rectangle below, so the checks prove that a failing call
        // clears its output instead of leaving it alone.
        char buffer[8] = "abc";
        EXPECT_EQ(GetWindowText(x, buffer, sizeof buffer), 0);
        EXPECT_STREQ(buffer, "");
        EXPECT_EQ(GetWindowTextLength(x), 0);
        RECT r{1, 2, 3, 4};
        GetClientRect(x, &r);
        EXPECT_EQ(r.right, 0);
        EXPECT_EQ(GetParent(x), 0);
        EXPECT_EQ(SendMessage(x, WM_USER, 0, 0), 0);
        // Null is left out here and in the two checks below because it has a meaning there: a post
        // to the thread's own queue, the screen's DC, and no focus at all.
        if (x != 0) {
            EXPECT_FALSE(PostMessage(x, WM_USER, 0, 0));
        }
        InvalidateRect(x, nullptr, TRUE);
        ValidateRect(x, nullptr);
        PAINTSTRUCT ps;
        EXPECT_EQ(BeginPaint(x, &ps), 0);
        EndPaint(x, &ps);
        if (x != 0) {
            EXPECT_EQ(GetDC(x), 0);
        }
        EXPECT_EQ(ReleaseDC(x, 0), 0);
        EXPECT_EQ(GetMenu(x), 0);
        EXPECT_EQ(GetSystemMenu(x, FALSE), 0);
        DrawMenuBar(x);
        if (x != 0) {
            EXPECT_EQ(SetFocus(x), 0);
        }
        EXPECT_EQ(DefWindowProc(x, WM_CLOSE, 0, 0), 0);
        // A null owner is valid for a message box and would open one, so another bad handle stands
        // in for it.
        EXPECT_EQ(MessageBox(x == 0 ? 0xFFFF : x, "text", "caption", MB_OK), 0);
        MSG msg{};
        msg.hwnd = x;
        msg.message = WM_KEYDOWN;
        msg.wParam = VK_F2;
        // The table is real and maps VK_F2 to kCopy, so the window handle is the only reason for
        // the 0.
        EXPECT_EQ(TranslateAccelerator(x, LoadAccelerators(instance, "MainAcc"), &msg), 0);
        EXPECT_EQ(DispatchMessage(&msg), 0);
    }
    // The window's menus went with it; a window handle is no menu.
    EXPECT_EQ(CheckMenuItem(menu, kNew, MF_CHECKED), -1);
    EXPECT_EQ(EnableMenuItem(sys, SC_CLOSE, MF_GRAYED), -1);
    EXPECT_EQ(GetSubMenu(menu, 0), 0);
    EXPECT_FALSE(ChangeMenu(h, 0, "x", 1, MF_APPEND));
    EXPECT_EQ(GetMenuState(instance, kNew, MF_BYCOMMAND), 0xFFFF);
    EXPECT_TRUE(zt::MenuItems(menu).empty());
    EXPECT_FALSE(zt::ChooseMenuItem(h, kNew));
    EXPECT_EQ(zt::WindowImage(h), nullptr);
    // These two return nothing to check; they only have to come back without harm.
    zt::PressKey(h, VK_F2);
    zt::CloseWindow(h);
    // Null pointers where the platform would have crashed.
    EXPECT_FALSE(TranslateMessage(nullptr));
    EXPECT_EQ(DispatchMessage(nullptr), 0);
    EXPECT_EQ(BeginPaint(h, nullptr), 0);
    GetClientRect(h, nullptr);
    // Confirms that none of the calls above opened a message box.
    EXPECT_TRUE(zt::TakeMessageBoxes().empty());
}

TEST_F(PlatformTest, AGivenSizeIsTheClientSizeWithinBounds) {
    RegisterTestClass();
    struct Case {
        int16_t width, height;
        int16_t clientWidth, clientHeight;
    };
    // Each row gives the requested size, then the expected client size. One negative dimension
    // discards both: -5 x 100 becomes 640 x 480, not 640 x 100. Too large a size is cut to 8192
    // instead.
    const Case cases[] = {
        {300, 200, 300, 200},
        {32767, 32767, 8192, 8192},  // no backing image larger than this
        {-5, 100, 640, 480},         // not a size: the default placement
        {CW_USEDEFAULT, 0, 640, 480},
    };
    for (const Case& c : cases) {
        HWND h = CreateWindow("Test", "x", WS_CAPTION, 10, 10, c.width, c.height, 0, 0, instance,
                              nullptr);
        ASSERT_NE(h, 0);
        RECT r;
        GetClientRect(h, &r);
        EXPECT_EQ(r.right, c.clientWidth) << c.width;
        EXPECT_EQ(r.bottom, c.clientHeight) << c.height;
        DestroyWindow(h);
    }
}
