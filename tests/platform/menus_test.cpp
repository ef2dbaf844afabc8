// Menus from the resource tables, their states, the system menu, choosing
// items, accelerators and keys.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QWidget>

#include "host/qt.h"
#include "platformtest.h"
#include "user/menu.h"
#include "user/queue.h"
#include "user/window.h"
#include "user/wm.h"

using namespace platformtest;
namespace zt = zplatform::testing;

namespace {

std::vector<WORD> Ids(const std::vector<zt::MenuItemState>& items) {
    std::vector<WORD> ids;
    for (const auto& i : items)
        ids.push_back(i.id);
    return ids;
}

QMenuBar* BarOf(HWND h) {
    zplatform::Window* w = zplatform::WindowOf(h);
    return w && zplatform::QtWidget(w->hwnd) ? zplatform::QtWidget(w->hwnd)->findChild<QMenuBar*>()
                                             : nullptr;
}

// The Qt action of a command id, searched through the bar's menus.
QAction* ActionOf(QWidget* container, WORD id) {
    for (QAction* a : container->actions()) {
        if (a->menu() != nullptr) {
            if (QAction* found = ActionOf(a->menu(), id))
                return found;
        } else if (!a->isSeparator() && a->property("zid").toUInt() == id) {
            return a;
        }
    }
    return nullptr;
}

}  // namespace

TEST_F(PlatformTest, TheClassMenuIsBuiltFromTheResourceTable) {
    RegisterTestClass();
    HWND h = MakeMainWindow();
    HMENU bar = GetMenu(h);
    ASSERT_NE(bar, 0);
    std::vector<zt::MenuItemState> top = zt::MenuItems(bar);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].text, "&File");
    EXPECT_TRUE(top[0].popup);
    EXPECT_EQ(top[2].text, "&Mode");
    EXPECT_EQ(GetSubMenu(bar, 3), 0);
    EXPECT_EQ(GetSubMenu(bar, -1), 0);

    EXPECT_EQ(Ids(zt::MenuItems(GetSubMenu(bar, 0))), (std::vector<WORD>{kNew, kOpen}));
    std::vector<zt::MenuItemState> edit = zt::MenuItems(GetSubMenu(bar, 1));
    ASSERT_EQ(edit.size(), 2u);
    EXPECT_EQ(edit[0].text, "&Copy\tF2");
    std::vector<zt::MenuItemState> mode = zt::MenuItems(GetSubMenu(bar, 2));
    ASSERT_EQ(mode.size(), 5u);
    EXPECT_TRUE(mode[0].checked);
    EXPECT_FALSE(mode[1].checked);
    EXPECT_TRUE(mode[2].separator);
    EXPECT_TRUE(mode[4].grayed);
    EXPECT_EQ(mode[4].id, kColor);

    // By number, and a table that never ends is refused.
    HMENU byNumber = LoadMenu(instance, MAKEINTRESOURCE(7));
    EXPECT_NE(byNumber, 0);
    EXPECT_EQ(zt::MenuItems(byNumber).size(), 3u);
    EXPECT_EQ(LoadMenu(instance, "Broken"), 0);
    EXPECT_EQ(LoadMenu(instance, "Missing"), 0);
    EXPECT_EQ(LoadMenu(0, "Main"), 0);

    // The Qt menu bar shows the same, the tab's key name as a shortcut text
    // that triggers nothing.
    QMenuBar* qbar = BarOf(h);
    ASSERT_NE(qbar, nullptr);
    QAction* copy = ActionOf(qbar, kCopy);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->text(), QString("&Copy\tF2"));
    EXPECT_TRUE(copy->shortcut().isEmpty());
    EXPECT_FALSE(ActionOf(qbar, kColor)->isEnabled());
    EXPECT_TRUE(ActionOf(qbar, kModeA)->isChecked());
}

TEST_F(PlatformTest, CheckAndEnableReturnThePreviousStateByCommandId) {
    RegisterTestClass();
    HWND h = MakeMainWindow();
    HMENU bar = GetMenu(h);
    HMENU mode = GetSubMenu(bar, 2);
    // Through the bar (searching its popups) and through the popup itself.
    EXPECT_EQ(CheckMenuItem(bar, kModeA, MF_UNCHECKED), MF_CHECKED);
    EXPECT_EQ(CheckMenuItem(mode, kModeA, MF_UNCHECKED), MF_UNCHECKED);
    EXPECT_EQ(CheckMenuItem(mode, kModeB, MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(CheckMenuItem(bar, 4242, MF_CHECKED), -1);
    EXPECT_EQ(EnableMenuItem(bar, kColor, MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(bar, kColor, MF_ENABLED), MF_ENABLED);
    EXPECT_EQ(EnableMenuItem(bar, kCopy, MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(EnableMenuItem(bar, 4242, MF_GRAYED), -1);
    EXPECT_EQ(GetMenuState(bar, kModeB, MF_BYCOMMAND), MF_CHECKED);
    EXPECT_EQ(GetMenuState(bar, kCopy, MF_BYCOMMAND), MF_GRAYED);
    EXPECT_EQ(GetMenuState(mode, 2, MF_BYPOSITION), MF_SEPARATOR);
    EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION) & MF_POPUP, MF_POPUP);

    std::vector<zt::MenuItemState> items = zt::MenuItems(mode);
    EXPECT_FALSE(items[0].checked);
    EXPECT_TRUE(items[1].checked);
    EXPECT_FALSE(items[4].grayed);
    // The Qt actions follow.
    QMenuBar* qbar = BarOf(h);
    EXPECT_FALSE(ActionOf(qbar, kModeA)->isChecked());
    EXPECT_TRUE(ActionOf(qbar, kModeB)->isChecked());
    EXPECT_TRUE(ActionOf(qbar, kColor)->isEnabled());
    EXPECT_FALSE(ActionOf(qbar, kCopy)->isEnabled());
}

TEST_F(PlatformTest, ChoosingAnItemSendsInitMenuThenCommand) {
    RegisterTestClass();
    HWND h = MakeMainWindow();
    // WM_INITMENU may grey the item before it is taken.
    bool greyOnInit = false;
    behaviour = [&](HWND hwnd, WORD msg, WORD, LONG) -> std::optional<LONG> {
        if (msg == WM_INITMENU && greyOnInit)
            EnableMenuItem(GetMenu(hwnd), kOpen, MF_GRAYED);
        return std::nullopt;
    };
    events.clear();
    EXPECT_TRUE(zt::ChooseMenuItem(h, kOpen));
    ASSERT_EQ(Messages({WM_INITMENU, WM_COMMAND}), (std::vector<WORD>{WM_INITMENU, WM_COMMAND}));
    EXPECT_EQ(EventsOf(WM_INITMENU)[0].wParam, GetMenu(h));
    Event command = EventsOf(WM_COMMAND)[0];
    EXPECT_EQ(command.wParam, kOpen);
    EXPECT_EQ(command.lParam, 0);

    events.clear();
    EXPECT_FALSE(zt::ChooseMenuItem(h, kColor));  // greyed
    EXPECT_FALSE(zt::ChooseMenuItem(h, 4242));    // missing
    greyOnInit = true;
    EXPECT_FALSE(zt::ChooseMenuItem(h, kOpen));
    EXPECT_TRUE(EventsOf(WM_COMMAND).empty());

    // A real trigger of the Qt action posts the same command.
    events.clear();
    QAction* newAction = ActionOf(BarOf(h), kNew);
    ASSERT_NE(newAction, nullptr);
    newAction->trigger();
    zt::PumpMessages();
    ASSERT_EQ(EventsOf(WM_COMMAND).size(), 1u);
    EXPECT_EQ(EventsOf(WM_COMMAND)[0].wParam, kNew);
    EXPECT_EQ(EventsOf(WM_COMMAND)[0].lParam, 0);

    // A popup about to show sends WM_INITMENU with the bar first.
    events.clear();
    greyOnInit = false;
    QMenu* file = qobject_cast<QMenu*>(ActionOf(BarOf(h), kNew)->parent());
    ASSERT_NE(file, nullptr);
    emit file->aboutToShow();
    ASSERT_FALSE(EventsOf(WM_INITMENU).empty());
    EXPECT_EQ(EventsOf(WM_INITMENU)[0].wParam, GetMenu(h));
}

TEST_F(PlatformTest, TheSystemMenuHoldsCloseAndWhatTheProgramAppends) {
    RegisterTestClass();
    HWND h = MakeMainWindow();
    HMENU sys = GetSystemMenu(h, FALSE);
    ASSERT_NE(sys, 0);
    EXPECT_EQ(GetSystemMenu(h, FALSE), sys);
    EXPECT_EQ(Ids(zt::MenuItems(sys)), std::vector<WORD>{SC_CLOSE});
    EXPECT_TRUE(ChangeMenu(sys, 0, nullptr, 999, MF_APPEND | MF_SEPARATOR));
    EXPECT_TRUE(ChangeMenu(sys, 0, "About...", 200, MF_APPEND));
    EXPECT_FALSE(ChangeMenu(sys, 0, nullptr, 201, MF_APPEND));  // an item needs a text
    std::vector<zt::MenuItemState> items = zt::MenuItems(sys);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_TRUE(items[1].separator);
    EXPECT_EQ(items[2].id, 200);
    EXPECT_EQ(items[2].text, "About...");

    // The control-menu button at the left end of the bar shows it.
    QMenuBar* qbar = BarOf(h);
    ASSERT_NE(qbar, nullptr);
    auto* button = qobject_cast<QToolButton*>(qbar->cornerWidget(Qt::TopLeftCorner));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->menu(), nullptr);
    ASSERT_EQ(button->menu()->actions().size(), 3);
    EXPECT_TRUE(button->menu()->actions()[1]->isSeparator());
    EXPECT_EQ(button->menu()->actions()[2]->text(), QString("About..."));

    events.clear();
    EXPECT_TRUE(zt::ChooseSystemMenuItem(h, 200));
    EXPECT_FALSE(zt::ChooseSystemMenuItem(h, kNew));  // not in the system menu
    ASSERT_EQ(Messages({WM_INITMENU, WM_SYSCOMMAND, WM_COMMAND}),
              (std::vector<WORD>{WM_INITMENU, WM_SYSCOMMAND}));
    EXPECT_EQ(EventsOf(WM_INITMENU)[0].wParam, sys);
    EXPECT_EQ(EventsOf(WM_SYSCOMMAND)[0].wParam, 200);

    // Close goes through DefWindowProc to WM_CLOSE and destroys the window.
    events.clear();
    EXPECT_TRUE(zt::ChooseSystemMenuItem(h, SC_CLOSE));
    EXPECT_EQ(Messages({WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}),
              (std::vector<WORD>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
    EXPECT_FALSE(IsWindow(h));
}

// Opened by a click on the control-menu button, the system menu is
// initialised as itself, as when it is opened from the keyboard; its
// popups follow with the system flag.
TEST_F(PlatformTest, TheControlMenuButtonInitialisesTheSystemMenu) {
    RegisterTestClass();
    HWND h = MakeMainWindow();
    HMENU sys = GetSystemMenu(h, FALSE);
    HMENU more = LoadMenu(instance, "Main");
    ASSERT_TRUE(ChangeMenu(sys, 0, "&More", more, MF_APPEND | MF_POPUP));
    auto* button = qobject_cast<QToolButton*>(BarOf(h)->cornerWidget(Qt::TopLeftCorner));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->menu(), nullptr);

    events.clear();
    emit button->menu()->aboutToShow();
    ASSERT_EQ(EventsOf(WM_INITMENU).size(), 1u);
    EXPECT_EQ(EventsOf(WM_INITMENU)[0].wParam, sys);

    events.clear();
    ASSERT_EQ(button->menu()->actions().size(), 2);
    QMenu* popup = button->menu()->actions()[1]->menu();
    ASSERT_NE(popup, nullptr);
    emit popup->aboutToShow();
    ASSERT_EQ(Messages({WM_INITMENU, WM_INITMENUPOPUP}),
              (std::vector<WORD>{WM_INITMENU, WM_INITMENUPOPUP}));
    EXPECT_EQ(EventsOf(WM_INITMENU)[0].wParam, sys);
    EXPECT_EQ(EventsOf(WM_INITMENUPOPUP)[0].wParam, more);
    EXPECT_EQ(EventsOf(WM_INITMENUPOPUP)[0].lParam, MAKELONG(1, 1));
}

// ChangeMenu can make a popup open a menu that holds it: the loop is shown
// to a bounded depth, not followed for ever, and the menus still work.
TEST_F(PlatformTest, APopupThatOpensItsOwnBarIsShownToABoundedDepth) {
    RegisterTestClass();
    HWND h = MakeMainWindow();
    HMENU bar = GetMenu(h);
    HMENU file = GetSubMenu(bar, 0);
    ASSERT_TRUE(ChangeMenu(file, 0, "&Again", bar, MF_APPEND | MF_POPUP));
    EXPECT_EQ(GetSubMenu(file, 2), bar);

    // File, Again, File, Again, ... on the screen, as deep as it is shown.
    int depth = 0;
    QMenu* level = qobject_cast<QMenu*>(ActionOf(BarOf(h), kNew)->parent());
    while (level != nullptr && depth < 100) {
        ++depth;
        const QList<QAction*> items = level->actions();
        QMenu* next = nullptr;
        for (QAction* a : items) {
            if (a->menu() != nullptr && (a->text() == "&Again" || a->text() == "&File"))
                next = a->menu();
        }
        level = next;
    }
    EXPECT_GE(depth, 3);
    EXPECT_LE(depth, 10);

    events.clear();
    EXPECT_TRUE(zt::ChooseMenuItem(h, kOpen));
    ASSERT_EQ(EventsOf(WM_COMMAND).size(), 1u);
    EXPECT_TRUE(DestroyWindow(h));
}

TEST_F(PlatformTest, GetSystemMenuWithRevertRestoresClose) {
    RegisterTestClass();
    HWND h = MakeMainWindow();
    HMENU sys = GetSystemMenu(h, FALSE);
    ChangeMenu(sys, 0, "About...", 200, MF_APPEND);
    EXPECT_EQ(GetSystemMenu(h, TRUE), 0);
    EXPECT_EQ(Ids(zt::MenuItems(GetSystemMenu(h, FALSE))), std::vector<WORD>{SC_CLOSE});
    EXPECT_TRUE(zt::MenuItems(sys).empty());  // the old one is gone
}

TEST_F(PlatformTest, AcceleratorKeysBecomeCommands) {
    RegisterTestClass();
    HWND h = MakeMainWindow();
    ASSERT_NE(LoadAccelerators(instance, "mainacc"), 0);
    EXPECT_EQ(LoadAccelerators(instance, "MainAcc"), LoadAccelerators(instance, "MAINACC"));
    EXPECT_EQ(LoadAccelerators(instance, "Other"), 0);
    ChangeMenu(GetSystemMenu(h, FALSE), 0, "About...", 200, MF_APPEND);

    struct Case {
        WORD key;
        WORD message;  // what reaches the procedure
        WORD id;       // the command, 0 for none
    };
    const Case cases[] = {
        {VK_F2, WM_COMMAND, kCopy},    {VK_INSERT, WM_COMMAND, kPaste},
        {VK_F5, WM_KEYDOWN, 0},         // the table wants Shift with F5
        {VK_F3, WM_KEYDOWN, 0},         // in no table
        {VK_F10, WM_SYSCOMMAND, 200},   // an item of the system menu
        {'X', WM_COMMAND, kCharAccel},  // the character 'x' it types
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        events.clear();
        zt::PressKey(h, c.key);
        std::vector<Event> got = EventsOf(c.message);
        ASSERT_FALSE(got.empty());
        if (c.id != 0) {
            EXPECT_EQ(got[0].wParam, c.id);
            EXPECT_EQ(got[0].lParam, MAKELONG(0, 1));
            EXPECT_TRUE(EventsOf(WM_KEYDOWN).empty() || c.key == 'X');
        } else {
            EXPECT_EQ(got[0].wParam, c.key);
            EXPECT_TRUE(EventsOf(WM_COMMAND).empty());
        }
    }

    // The key of a greyed item still reaches the program as its command.
    events.clear();
    zt::PressKey(h, VK_F9);
    ASSERT_EQ(EventsOf(WM_COMMAND).size(), 1u);
    EXPECT_EQ(EventsOf(WM_COMMAND)[0].wParam, kColor);
    EXPECT_TRUE(EventsOf(WM_KEYDOWN).empty());

    // TranslateAccelerator itself, on a message the program's loop took.
    MSG msg{};
    msg.hwnd = h;
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_INSERT;
    events.clear();
    EXPECT_EQ(TranslateAccelerator(h, LoadAccelerators(instance, "MainAcc"), &msg), 1);
    EXPECT_EQ(EventsOf(WM_COMMAND).size(), 1u);
    msg.message = WM_KEYUP;
    EXPECT_EQ(TranslateAccelerator(h, LoadAccelerators(instance, "MainAcc"), &msg), 0);
    EXPECT_EQ(TranslateAccelerator(h, 0, &msg), 0);
    EXPECT_EQ(TranslateAccelerator(h, LoadAccelerators(instance, "MainAcc"), nullptr), 0);
}

TEST_F(PlatformTest, ChangeMenuInsertsChangesAndDeletesAndTheBarFollows) {
    RegisterTestClass();
    HWND h = MakeMainWindow();
    HMENU file = GetSubMenu(GetMenu(h), 0);
    // Before Open (by command id), at the end (-1), then Open renamed and
    // New deleted.
    EXPECT_TRUE(ChangeMenu(file, kOpen, "&Close", 1001, MF_INSERT));
    EXPECT_TRUE(ChangeMenu(file, 0xFFFF, "E&xit", 1002, MF_INSERT));
    EXPECT_TRUE(ChangeMenu(file, kOpen, "&Open Again", 1003, MF_CHANGE));
    EXPECT_TRUE(ChangeMenu(file, kNew, nullptr, 0, MF_DELETE));
    EXPECT_FALSE(ChangeMenu(file, kNew, nullptr, 0, MF_DELETE));  // gone already
    EXPECT_FALSE(ChangeMenu(file, 4242, "x", 1, MF_CHANGE));
    EXPECT_TRUE(ChangeMenu(file, 0, nullptr, 0, MF_DELETE | MF_BYPOSITION));
    std::vector<zt::MenuItemState> items = zt::MenuItems(file);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].id, 1003);
    EXPECT_EQ(items[0].text, "&Open Again");
    EXPECT_EQ(items[1].id, 1002);

    QMenu* qfile = qobject_cast<QMenu*>(ActionOf(BarOf(h), 1003)->parent());
    ASSERT_NE(qfile, nullptr);
    ASSERT_EQ(qfile->actions().size(), 2);
    EXPECT_EQ(qfile->actions()[0]->text(), QString("&Open Again"));
    EXPECT_EQ(qfile->actions()[1]->text(), QString("E&xit"));
    EXPECT_EQ(ActionOf(BarOf(h), kNew), nullptr);

    // A separator appended to the bar's Mode popup shows as one.
    HMENU mode = GetSubMenu(GetMenu(h), 2);
    EXPECT_TRUE(ChangeMenu(mode, 0, nullptr, 0, MF_APPEND | MF_SEPARATOR));
    QMenu* qmode = qobject_cast<QMenu*>(ActionOf(BarOf(h), kModeA)->parent());
    ASSERT_EQ(qmode->actions().size(), 6);
    EXPECT_TRUE(qmode->actions()[5]->isSeparator());
}

namespace {

// Alt held with a key, as the desktop delivers it: the keys go down and up
// as system keys.
void PressAltKey(HWND h, WORD vk, const QString& text) {
    zplatform::KeyInfo alt;
    alt.alt = true;
    zplatform::KeyInfo typed = alt;
    typed.text = text.toStdU16String();
    zplatform::PostKeyMessage(h, WM_SYSKEYDOWN, VK_MENU, alt);
    zplatform::PostKeyMessage(h, WM_SYSKEYDOWN, vk, typed);
    zplatform::PostKeyMessage(h, WM_SYSKEYUP, vk, alt);
    zplatform::PostKeyMessage(h, WM_SYSKEYUP, VK_MENU, zplatform::KeyInfo{});
    zt::PumpMessages();
}

// The menu mode as a position and an item, for comparing.
std::pair<int, int> Open(HWND h) {
    const zplatform::MenuMode mode = zplatform::MenuModeOf(h);
    return mode.active ? std::pair<int, int>{mode.position, mode.item}
                       : std::pair<int, int>{-99, -99};
}
const std::pair<int, int> kClosed{-99, -99};

}  // namespace

// Alt opens the menu bar at its first menu; the arrows move through the
// menus (the control menu left of the first) and their items (past
// separators, round the ends); Enter chooses; a greyed item is not chosen.
TEST_F(PlatformTest, TheMenuBarIsWorkedFromTheKeyboard) {
    RegisterTestClass();
    HWND h = MakeMainWindow();
    LoadAccelerators(instance, "MainAcc");  // binds F10 itself: Alt opens the menus here
    events.clear();
    zt::PressKey(h, VK_MENU);
    EXPECT_EQ(Open(h), (std::pair<int, int>{0, 0}));
    ASSERT_EQ(Messages({WM_INITMENU, WM_INITMENUPOPUP}),
              (std::vector<WORD>{WM_INITMENU, WM_INITMENUPOPUP}));
    EXPECT_EQ(EventsOf(WM_INITMENU)[0].wParam, GetMenu(h));
    EXPECT_EQ(EventsOf(WM_INITMENUPOPUP)[0].wParam, GetSubMenu(GetMenu(h), 0));

    const struct {
        WORD key;
        std::pair<int, int> open;
    } steps[] = {
        {VK_DOWN, {0, 1}},   {VK_DOWN, {0, 0}},  {VK_UP, {0, 1}},    {VK_RIGHT, {1, 0}},
        {VK_RIGHT, {2, 0}},  {VK_UP, {2, 4}},    {VK_UP, {2, 3}},    {VK_UP, {2, 1}},
        {VK_RIGHT, {-1, 0}}, {VK_RIGHT, {0, 0}}, {VK_LEFT, {-1, 0}}, {VK_LEFT, {2, 0}},
        {'X', {2, 0}},       {VK_F2, {2, 0}},  // no accelerator while the menus are open
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.key);
        zt::PressKey(h, step.key);
        EXPECT_EQ(Open(h), step.open);
    }
    EXPECT_TRUE(EventsOf(WM_COMMAND).empty());
    EXPECT_TRUE(EventsOf(WM_KEYDOWN).empty());  // the menus took every key
    EXPECT_TRUE(EventsOf(WM_CHAR).empty());

    // Color (greyed) is not chosen; Monochrome is.
    zt::PressKey(h, VK_UP);
    EXPECT_EQ(Open(h), (std::pair<int, int>{2, 4}));
    zt::PressKey(h, VK_RETURN);
    EXPECT_EQ(Open(h), (std::pair<int, int>{2, 4}));
    EXPECT_TRUE(EventsOf(WM_COMMAND).empty());
    zt::PressKey(h, VK_UP);
    zt::PressKey(h, VK_RETURN);
    EXPECT_EQ(Open(h), kClosed);
    ASSERT_EQ(EventsOf(WM_COMMAND).size(), 1u);
    EXPECT_EQ(EventsOf(WM_COMMAND)[0].wParam, kMono);
    EXPECT_EQ(EventsOf(WM_COMMAND)[0].lParam, 0);

    // Once closed, the keys are the window's again.
    events.clear();
    zt::PressKey(h, VK_DOWN);
    EXPECT_EQ(EventsOf(WM_KEYDOWN).size(), 1u);
    zt::PressKey(h, VK_F2);
    ASSERT_EQ(EventsOf(WM_COMMAND).size(), 1u);
    EXPECT_EQ(EventsOf(WM_COMMAND)[0].wParam, kCopy);
}

// Alt pressed and released alone opens the menu bar, and closes it again;
// Escape and F10 close it without a command; Alt with another key (Alt+F4)
// opens nothing.
TEST_F(PlatformTest, AltAloneEscapeAndF10OpenAndCloseTheMenus) {
    RegisterTestClass();
    HWND h = MakeMainWindow();
    zt::PressKey(h, VK_MENU);
    EXPECT_EQ(Open(h), (std::pair<int, int>{0, 0}));
    zt::PressKey(h, VK_MENU);
    EXPECT_EQ(Open(h), kClosed);
    zt::PressKey(h, VK_MENU);
    zt::PressKey(h, VK_ESCAPE);
    EXPECT_EQ(Open(h), kClosed);
    zt::PressKey(h, VK_F10);
    EXPECT_EQ(Open(h), (std::pair<int, int>{0, 0}));
    zt::PressKey(h, VK_RIGHT);
    zt::PressKey(h, VK_F10);
    EXPECT_EQ(Open(h), kClosed);
    EXPECT_TRUE(EventsOf(WM_COMMAND).empty());

    // Alt+X: no mnemonic, nothing opens.
    events.clear();
    PressAltKey(h, 'X', QStringLiteral("x"));
    EXPECT_EQ(Open(h), kClosed);
    ASSERT_EQ(EventsOf(WM_SYSCHAR).size(), 1u);
    EXPECT_TRUE(IsWindow(h));
}

// Alt+Space opens the control menu; its items are chosen as WM_SYSCOMMAND.
TEST_F(PlatformTest, AltSpaceOpensTheControlMenu) {
    RegisterTestClass();
    HWND h = MakeMainWindow();
    HMENU system = GetSystemMenu(h, FALSE);
    ChangeMenu(system, 0, nullptr, 999, MF_APPEND | MF_SEPARATOR);
    ChangeMenu(system, 0, "About...", 200, MF_APPEND);
    events.clear();
    PressAltKey(h, VK_SPACE, QStringLiteral(" "));
    EXPECT_EQ(Open(h), (std::pair<int, int>{-1, 0}));
    ASSERT_EQ(EventsOf(WM_INITMENU).size(), 1u);
    EXPECT_EQ(EventsOf(WM_INITMENU)[0].wParam, system);
    zt::PressKey(h, VK_DOWN);  // past the separator
    EXPECT_EQ(Open(h), (std::pair<int, int>{-1, 2}));
    zt::PressKey(h, VK_RETURN);
    EXPECT_EQ(Open(h), kClosed);
    std::vector<WORD> commands;
    for (const Event& e : EventsOf(WM_SYSCOMMAND))
        commands.push_back(e.wParam);
    EXPECT_EQ(commands, (std::vector<WORD>{zplatform::SC_KEYMENU, 200}));
    EXPECT_TRUE(EventsOf(WM_COMMAND).empty());

    // Close, its first item, closes the window.
    PressAltKey(h, VK_SPACE, QStringLiteral(" "));
    zt::PressKey(h, VK_RETURN);
    EXPECT_FALSE(IsWindow(h));
}

// On the screen: the open menu is the Qt menu under its title, its item
// highlighted, and a key pressed in it reaches the menu mode.
TEST_F(PlatformTest, TheOpenMenuShowsOnTheScreenAndTakesTheKeys) {
    RegisterTestClass();
    HWND h = MakeMainWindow();
    zt::PressKey(h, VK_F10);
    QMenu* file = qobject_cast<QMenu*>(ActionOf(BarOf(h), kNew)->parent());
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->isVisible());
    EXPECT_EQ(file->activeAction(), ActionOf(BarOf(h), kNew));
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(file, &down);
    zt::PumpMessages();
    EXPECT_EQ(Open(h), (std::pair<int, int>{0, 1}));
    EXPECT_EQ(file->activeAction(), ActionOf(BarOf(h), kOpen));
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(file, &right);
    zt::PumpMessages();
    EXPECT_FALSE(file->isVisible());
    QMenu* edit = qobject_cast<QMenu*>(ActionOf(BarOf(h), kCopy)->parent());
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isVisible());
    // The pointer on an item highlights it for the keys too.
    emit edit->hovered(ActionOf(BarOf(h), kPaste));
    EXPECT_EQ(Open(h), (std::pair<int, int>{1, 1}));
    // Closed by the desktop (a click elsewhere): the menu mode ends with it.
    edit->hide();
    EXPECT_EQ(Open(h), kClosed);
}
