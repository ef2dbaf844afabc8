// The host: Qt keys as virtual keys, key events on the window, cursors and
// icons.
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QWidget>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/keys.h"
#include "host/qt.h"
#include "platformtest.h"
#include "user/window.h"
#include "user/wm.h"

using namespace platformtest;
namespace zt = zplatform::testing;

// Checks how the host turns Qt's side into the Windows side and back: key codes, key events,
// cursors, icon masks, system colours and the search for a session bus. The window cases register
// the test class, make a main window, act on it, and then read either the recorded events or the
// Qt object behind the handle. Key messages are recorded only once PumpMessages has run. The
// session bus case changes the environment of the whole process and puts it back at its end.
TEST(HostKeys, QtKeysMapToVirtualKeys) {
    struct Case {
        int key;
        bool keypad;
        WORD vk;
    };
    // The keypad flag takes part in the mapping: Key_5 gives '5' without it and VK_NUMPAD0 + 5
    // with it. A vk of 0 means the key has no virtual key.
    const Case cases[] = {
        {Qt::Key_F1, false, VK_F1},
        {Qt::Key_F2, false, VK_F2},
        {Qt::Key_F12, false, VK_F12},
        {Qt::Key_Insert, false, VK_INSERT},
        {Qt::Key_Delete, false, VK_DELETE},
        {Qt::Key_Return, false, VK_RETURN},
        {Qt::Key_Enter, true, VK_RETURN},
        {Qt::Key_Escape, false, VK_ESCAPE},
        {Qt::Key_PageUp, false, VK_PRIOR},
        {Qt::Key_PageDown, false, VK_NEXT},
        {Qt::Key_Left, false, VK_LEFT},
        {Qt::Key_Down, false, VK_DOWN},
        {Qt::Key_A, false, 'A'},
        {Qt::Key_Z, false, 'Z'},
        {Qt::Key_5, false, '5'},
        {Qt::Key_5, true, VK_NUMPAD0 + 5},
        {Qt::Key_Plus, true, VK_ADD},
        {Qt::Key_Shift, false, VK_SHIFT},
        {Qt::Key_Control, false, VK_CONTROL},
        {Qt::Key_Alt, false, VK_MENU},
        {Qt::Key_Backtab, false, VK_TAB},
        {Qt::Key_Print, false, VK_SNAPSHOT},
        {Qt::Key_Eacute, false, 0},
        {Qt::Key_unknown, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zplatform::host::VirtualKeyFromQt(c.key, c.keypad), c.vk) << std::hex << c.key;
    }
}

TEST_F(PlatformTest, KeyEventsOnTheWindowAreQueuedAsKeyMessages) {
    RegisterTestClass();
    HWND h = MakeMainWindow();
    // The handle is not kept: loading the table is enough for the pump to apply it to the queued
    // keys.
    LoadAccelerators(instance, "MainAcc");
    // sendEvent delivers to the widget it is given and does not look for the focus, so the focused
    // one is picked here.
    QWidget* client = zplatform::QtWidget(h)->focusWidget();
    ASSERT_NE(client, nullptr);
    events.clear();
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QApplication::sendEvent(client, &f2);
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::ShiftModifier);
    QApplication::sendEvent(client, &f5);
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, "\t");
    QApplication::sendEvent(client, &tab);
    // Sent last, because it ends in the window being destroyed.
    QKeyEvent altF4(QEvent::KeyPress, Qt::Key_F4, Qt::AltModifier);
    QApplication::sendEvent(client, &altF4);
    EXPECT_TRUE(events.empty());  // queued, not sent
    zt::PumpMessages();
    // F2 and Shift+F5 went through the accelerator table; Tab typed a
    // character; Alt+F4 is a system key that closes the window.
    std::vector<Event> commands = EventsOf(WM_COMMAND);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].wParam, kCopy);
    EXPECT_EQ(commands[1].wParam, kShiftF5);
    // Only Tab is left as a key-down: a key the accelerator table takes becomes its command and
    // gives no WM_KEYDOWN.
    ASSERT_EQ(EventsOf(WM_KEYDOWN).size(), 1u);
    EXPECT_EQ(EventsOf(WM_KEYDOWN)[0].wParam, VK_TAB);
    ASSERT_EQ(EventsOf(WM_CHAR).size(), 1u);
    EXPECT_EQ(EventsOf(WM_CHAR)[0].wParam, '\t');
    ASSERT_EQ(EventsOf(WM_SYSKEYDOWN).size(), 1u);
    EXPECT_EQ(EventsOf(WM_SYSKEYDOWN)[0].wParam, VK_F4);
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(PlatformTest, SetCursorReturnsTheCursorItReplacedAndShowsTheHourglass) {
    HCURSOR arrow = LoadCursor(0, IDC_ARROW);
    HCURSOR wait = LoadCursor(0, IDC_WAIT);
    ASSERT_NE(arrow, 0);
    ASSERT_NE(wait, 0);
    EXPECT_NE(arrow, wait);
    EXPECT_EQ(LoadCursor(0, IDC_WAIT), wait);
    EXPECT_EQ(LoadCursor(instance, IDC_WAIT), 0);  // the program has no cursors
    EXPECT_EQ(LoadCursor(0, MAKEINTRESOURCE(1)), 0);
    EXPECT_EQ(LoadCursor(0, "wait"), 0);

    // The arrow is already current before any SetCursor, which is why the first call returns it.
    EXPECT_EQ(zt::CurrentCursor(), arrow);
    EXPECT_EQ(SetCursor(wait), arrow);
    EXPECT_EQ(zt::CurrentCursor(), wait);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_EQ(SetCursor(arrow), wait);
    // Null means Qt's stack of override cursors is empty, so going back to the arrow left no
    // hourglass behind.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Not a cursor: nothing changes.
    EXPECT_EQ(SetCursor(instance), 0);
    EXPECT_EQ(zt::CurrentCursor(), arrow);
    // 0 is a valid argument and leaves no cursor. The next call then returns 0 as well, so a 0
    // result means either a refused handle or no earlier cursor; CurrentCursor tells them apart.
    EXPECT_EQ(SetCursor(0), arrow);
    EXPECT_EQ(zt::CurrentCursor(), 0);
    EXPECT_EQ(SetCursor(arrow), 0);
}

TEST_F(PlatformTest, IconsComeFromTheMasksAndShowOnTheWindow) {
    HICON icon = LoadIcon(instance, "TEST");
    ASSERT_NE(icon, 0);
    // Names match whatever their case, and a second load gives the same handle.
    EXPECT_EQ(LoadIcon(instance, "test"), icon);
    EXPECT_EQ(LoadIcon(instance, "Missing"), 0);
    EXPECT_NE(LoadIcon(0, IDI_APPLICATION), 0);
    const QImage image = zplatform::IconQImage(icon);
    ASSERT_FALSE(image.isNull());
    // The four corners cover every pair of mask bits: AND is 1 in row 0 and 0 in row 1, XOR is 0
    // at x = 0 and 1 at x = 7.
    ASSERT_EQ(image.size(), QSize(8, 2));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);            // AND 1, XOR 0: transparent
    EXPECT_EQ(image.pixel(7, 0), qRgb(0, 0, 0));        // AND 1, XOR 1: inverted, shown black
    EXPECT_EQ(image.pixel(0, 1), qRgb(0, 0, 0));        // AND 0, XOR 0: black
    EXPECT_EQ(image.pixel(7, 1), qRgb(255, 255, 255));  // AND 0, XOR 1: white

    RegisterTestClass();
    HWND h = MakeMainWindow();
    EXPECT_FALSE(zplatform::QtWidget(h)->windowIcon().isNull());
}

TEST_F(PlatformTest, SystemColoursAreAClassicLightScheme) {
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), RGB(0, 0, 0));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
    // An index out of range gives 0, the same value as black, so the result alone does not show an
    // error.
    EXPECT_EQ(GetSysColor(-1), 0u);
    EXPECT_EQ(GetSysColor(99), 0u);
}

// Where a session bus could be reached the start-up leaves the bus library
// alone (the accessibility bridge depends on it); only where none could is
// it given an address it refuses at once.
TEST(HostSessionBus, ReachableWhereAnAddressASocketOrALauncherIsThere) {
    const char* names[] = {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "PATH"};
    std::vector<std::optional<std::string>> saved;
    for (const char* name : names) {
        const char* v = std::getenv(name);
        // The value is copied because setenv may invalidate getenv's pointer; nullopt marks a
        // variable that was not set.
        saved.push_back(v != nullptr ? std::optional<std::string>(v) : std::nullopt);
    }
    // The process id keeps test runs going on at the same time apart.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("sessionbus-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "runtime");
    std::filesystem::create_directories(dir / "bin");
    const std::filesystem::path launcher = dir / "bin" / "dbus-launch";
    // The temporary stream closes at the end of this statement, so the script is complete before
    // it is made executable.
    std::ofstream(launcher) << "#!/bin/sh\n";
    std::filesystem::permissions(launcher, std::filesystem::perms::owner_all);

    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    unsetenv("XDG_RUNTIME_DIR");
    // This directory is never created, so the PATH search finds nothing in it.
    setenv("PATH", (dir / "none").c_str(), 1);
    // Where dbus-launch is installed this machine can always start a bus.
    const bool installed = access("/usr/bin/dbus-launch", X_OK) == 0;
    // With all three sources gone the answer still depends on the machine, so the negative checks
    // compare with installed, not with false.
    EXPECT_EQ(zplatform::host::SessionBusReachable(), installed);

    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nowhere", 1);
    // A set address is enough; nothing has to listen there.
    EXPECT_TRUE(zplatform::host::SessionBusReachable());
    setenv("DBUS_SESSION_BUS_ADDRESS", "", 1);
    EXPECT_EQ(zplatform::host::SessionBusReachable(), installed);

    setenv("XDG_RUNTIME_DIR", (dir / "runtime").c_str(), 1);
    EXPECT_EQ(zplatform::host::SessionBusReachable(), installed);  // no bus socket there
    // A plain file named bus satisfies the check, so no connection is tried.
    std::ofstream(dir / "runtime" / "bus") << "";
    EXPECT_TRUE(zplatform::host::SessionBusReachable());
    unsetenv("XDG_RUNTIME_DIR");

    // The search has to pass a directory without the launcher and an empty entry before it gets to
    // bin.
    setenv("PATH", ("/nowhere::" + (dir / "bin").string()).c_str(), 1);
    EXPECT_TRUE(zplatform::host::SessionBusReachable());  // the launcher on the PATH
    std::filesystem::permissions(launcher, std::filesystem::perms::owner_read);
    EXPECT_EQ(zplatform::host::SessionBusReachable(), installed);  // not runnable

    // The checks above are all EXPECT, so a failed one still reaches this restore. saved[i]
    // belongs to names[i].
    for (size_t i = 0; i < saved.size(); ++i) {
        if (saved[i])
            setenv(names[i], saved[i]->c_str(), 1);
        else
            unsetenv(names[i]);
    }
    std::filesystem::remove_all(dir);
}
