/*
 * Supplies what the window tests share: a resource module built from static tables, a window
 * procedure that logs messages, and the fixture around each test. SetUp registers the module,
 * RegisterTestClass ties its menu and icon to TestWndProc, and MakeMainWindow needs that class to
 * exist. A message goes into events first, then to behaviour, and to DefWindowProc if behaviour
 * gave no value. Both globals outlive a test, so the fixture resets them.
 */
#include "platformtest.h"

#include <QImage>

namespace platformtest {

std::vector<Event> events;
std::function<std::optional<LONG>(HWND, WORD, WORD, LONG)> behaviour;

namespace {

const StringResource testStrings[] = {{100, "Test"}};

// MF_END marks the last entry of a level, not of the table: "&Mode" ends the top level, yet its
// own entries follow, up to the next MF_END.
const MenuItemResource mainMenu[] = {
    {MF_POPUP, 0, "&File"},          {0, kNew, "&New"},
    {MF_END, kOpen, "&Open..."},     {MF_POPUP, 0, "&Edit"},
    {0, kCopy, "&Copy\tF2"},         {MF_END, kPaste, "&Paste\tIns"},
    {MF_POPUP | MF_END, 0, "&Mode"}, {MF_CHECKED, kModeA, "Mode &A"},
    {0, kModeB, "Mode &B"},          {MF_SEPARATOR, 0, nullptr},
    {0, kMono, "Monochrome"},        {MF_GRAYED | MF_END, kColor, "Color"},
};
// A popup whose level never ends.
const MenuItemResource brokenMenu[] = {
    {MF_POPUP, 0, "File"},
    {0, 1, "New"},
};
const MenuResource testMenus[] = {
    {"Main", 0, mainMenu, Count(mainMenu)},
    {"Broken", 0, brokenMenu, Count(brokenMenu)},
    {nullptr, 7, mainMenu, Count(mainMenu)},
};

const AcceleratorEntry mainAccelerators[] = {
    {FVIRTKEY, VK_F2, kCopy}, {FVIRTKEY, VK_INSERT, kPaste}, {FVIRTKEY | FSHIFT, VK_F5, kShiftF5},
    {0, 'x', kCharAccel},     {FVIRTKEY, VK_F9, kColor},  // greyed in the menu
    {FVIRTKEY, VK_F10, 200},                              // an item appended to the system menu
};
const AcceleratorResource testAccelerators[] = {
    {"MainAcc", 0, mainAccelerators, Count(mainAccelerators)},
};

// An 8 x 2 icon: the top row transparent on the left half, inverted on the
// right; the bottom row black on the left, white on the right.
const BYTE iconAnd[] = {0xFF, 0x00};
const BYTE iconXor[] = {0x0F, 0x0F};
const IconResource testIcons[] = {{"Test", 0, 8, 2, iconAnd, iconXor}};

const ResourceModule testModule = {
    {"TEST", "Window manager tests", "needs a display\n", 2048, 8192, nullptr, 0},
    testStrings,
    Count(testStrings),
    testMenus,
    Count(testMenus),
    testAccelerators,
    Count(testAccelerators),
    nullptr,
    0,
    testIcons,
    Count(testIcons),
};

}  // namespace

LONG FAR PASCAL TestWndProc(HWND hwnd, WORD msg, WORD wParam, LONG lParam) {
    events.push_back({hwnd, msg, wParam, lParam});
    if (behaviour) {
        // Tests whether a value is present, not whether it is nonzero: a returned 0 counts as
        // handled.
        if (std::optional<LONG> r = behaviour(hwnd, msg, wParam, lParam))
            return *r;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

std::vector<WORD> Messages(std::initializer_list<WORD> only) {
    std::vector<WORD> out;
    for (const Event& e : events) {
        if (only.size() == 0 || std::find(only.begin(), only.end(), e.msg) != only.end())
            out.push_back(e.msg);
    }
    return out;
}

std::vector<Event> EventsOf(WORD msg) {
    std::vector<Event> out;
    for (const Event& e : events) {
        if (e.msg == msg)
            out.push_back(e);
    }
    return out;
}

void PlatformTest::SetUp() {
    ztest::PlatformTest::SetUp();
    events.clear();
    behaviour = nullptr;
    instance = zplatform::RegisterModule(&testModule);
    ASSERT_NE(instance, 0);
}

void PlatformTest::TearDown() {
    // Goes before the base TearDown: a test's lambda may hold references to locals that ended with
    // the test body, so no later message may reach it.
    behaviour = nullptr;
    ztest::PlatformTest::TearDown();
    events.clear();
}

void PlatformTest::RegisterTestClass(HBRUSH brush, WORD style) {
    WNDCLASS wc{};
    wc.style = style;
    wc.lpfnWndProc = TestWndProc;
    wc.hInstance = instance;
    // Names here and in MakeMainWindow differ in case from the tables ("test" for "Test", "MAIN"
    // for "Main"), so lookups must ignore case.
    wc.hIcon = LoadIcon(instance, "test");
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = brush;
    wc.lpszMenuName = "MAIN";
    wc.lpszClassName = "Test";
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_TRUE(RegisterClass(&wc));
}

HWND PlatformTest::MakeMainWindow() {
    HWND h = CreateWindow("test", "Test Window", WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, 0, 0,
                          0, 0, 0, instance, nullptr);
    EXPECT_NE(h, 0);
    ShowWindow(h, SW_SHOWNORMAL);
    UpdateWindow(h);
    return h;
}

QRgb Pixel(HWND hwnd, int x, int y) {
    const QImage* image = zplatform::testing::WindowImage(hwnd);
    // The fallback has a nonzero top byte, which the mask below clears in real pixels, so it never
    // equals a colour.
    if (image == nullptr || !image->rect().contains(x, y))
        return 0x12345678;
    return image->pixel(x, y) & 0xFFFFFF;
}

}  // namespace platformtest
