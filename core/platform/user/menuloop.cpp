// Menus from the keyboard: Alt or F10 opens the menu bar, Alt+Space the
// control menu. While a window is in menu mode its keys work the menus: Left
// and Right go from menu to menu (the control menu left of the first), Up
// and Down from item to item, Enter chooses, Escape, Alt and F10 leave. The
// host shows the open menu and its highlighted item, and hands every key
// pressed meanwhile back as a key message.
#include <algorithm>
#include <map>

#include "driver.h"
#include "menu.h"
#include "queue.h"
#include "window.h"
#include "wm.h"

namespace zplatform {
namespace {

struct KeyboardState {
    std::map<HWND, MenuMode> modes;
    WORD lastKeyDown = 0;        // the virtual key of the last key pressed, any window
    bool altInMenuMode = false;  // Alt went down while in menu mode: its release leaves
};

KeyboardState& K() {
    static KeyboardState k;
    return k;
}

bool IsKey(WORD m) {
    return m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP;
}

bool IsChar(WORD m) {
    return m == WM_CHAR || m == WM_SYSCHAR;
}

// The menus a window's menu mode goes through, left to right: the control
// menu (position -1) and the items of the menu bar.
bool HasPosition(const Window* w, int position) {
    if (position < 0)
        return MenuOf(w->systemMenu) != nullptr;
    const Menu* bar = MenuOf(w->menu);
    return bar != nullptr && position < static_cast<int>(bar->items.size());
}

// The popup shown at a position; 0 for a bar item without one.
HMENU PopupAt(const Window* w, int position) {
    if (position < 0)
        return w->systemMenu;
    const Menu* bar = MenuOf(w->menu);
    return bar != nullptr ? bar->items[static_cast<size_t>(position)].popup : 0;
}

// The position `step` places on from `position`, round the ends.
int StepPosition(const Window* w, int position, int step) {
    const Menu* bar = MenuOf(w->menu);
    const int count = bar != nullptr ? static_cast<int>(bar->items.size()) : 0;
    const int first = MenuOf(w->systemMenu) != nullptr ? -1 : 0;
    const int span = count - first;
    if (span <= 0)
        return position;
    return first + ((position - first + step) % span + span) % span;
}

// The next item from `from` in direction `step` (round the ends) that is
// not a separator; -1 when the popup has none.
int StepItem(HMENU popup, int from, int step) {
    const Menu* m = MenuOf(popup);
    if (m == nullptr || m->items.empty())
        return -1;
    const int count = static_cast<int>(m->items.size());
    int i = from;
    for (int n = 0; n < count; ++n) {
        i = from < 0 && n == 0 ? (step > 0 ? 0 : count - 1) : ((i + step) % count + count) % count;
        if ((m->items[static_cast<size_t>(i)].flags & MF_SEPARATOR) == 0)
            return i;
    }
    return -1;
}

// Opens the menu at `position`: WM_INITMENUPOPUP, then its first item
// highlighted.
void OpenAt(HWND hwnd, int position) {
    Window* w = WindowOf(hwnd);
    if (w == nullptr || !HasPosition(w, position))
        return;
    MenuMode& mode = K().modes[hwnd];
    mode.position = position;
    mode.item = -1;
    const HMENU popup = PopupAt(w, position);
    if (popup != 0) {
        SendMessage(hwnd, WM_INITMENUPOPUP, popup,
                    MAKELONG(position < 0 ? 0 : position, position < 0 ? 1 : 0));
        w = WindowOf(hwnd);
        if (w == nullptr || !MenuModeOf(hwnd).active)
            return;
        K().modes[hwnd].item = StepItem(PopupAt(w, position), -1, 1);
    }
    Driver().showMenuMode(w->hwnd, MenuModeOf(w->hwnd));
}

// Enter: the highlighted item, or a bar item without a popup. A greyed item
// is not chosen and the menu stays.
void Choose(HWND hwnd) {
    Window* w = WindowOf(hwnd);
    const MenuMode mode = MenuModeOf(hwnd);
    if (w == nullptr || !HasPosition(w, mode.position))
        return;
    const bool system = mode.position < 0;
    const MenuItem* item = nullptr;
    if (HMENU popup = PopupAt(w, mode.position)) {
        const Menu* m = MenuOf(popup);
        if (m == nullptr || mode.item < 0 || mode.item >= static_cast<int>(m->items.size()))
            return;
        item = &m->items[static_cast<size_t>(mode.item)];
    } else {
        item = &MenuOf(w->menu)->items[static_cast<size_t>(mode.position)];
    }
    if (item->popup != 0 || (item->flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR)) != 0) {
        MessageBeep(0);
        return;
    }
    const WORD id = item->id;
    LeaveMenuMode(hwnd);
    PostMessage(hwnd, system ? WM_SYSCOMMAND : WM_COMMAND, id, 0);
}

void MenuModeKeyDown(HWND hwnd, WORD vk) {
    Window* w = WindowOf(hwnd);
    const MenuMode mode = MenuModeOf(hwnd);
    if (w == nullptr)
        return;
    switch (vk) {
        case VK_LEFT:
        case VK_RIGHT:
            OpenAt(hwnd, StepPosition(w, mode.position, vk == VK_LEFT ? -1 : 1));
            break;
        case VK_UP:
        case VK_DOWN: {
            const int item = StepItem(PopupAt(w, mode.position), mode.item, vk == VK_UP ? -1 : 1);
            if (item >= 0) {
                K().modes[hwnd].item = item;
                Driver().showMenuMode(w->hwnd, MenuModeOf(w->hwnd));
            }
            break;
        }
        case VK_RETURN:
            Choose(hwnd);
            break;
        case VK_ESCAPE:
        case VK_F10:
            LeaveMenuMode(hwnd);
            break;
        case VK_MENU:
            K().altInMenuMode = true;
            break;
        default:
            break;  // no other key does anything in a menu
    }
}

}  // namespace

MenuMode MenuModeOf(HWND hwnd) {
    auto it = K().modes.find(hwnd);
    if (it == K().modes.end() || WindowOf(hwnd) == nullptr)
        return MenuMode{};
    return it->second;
}

void EnterMenuMode(HWND hwnd, bool system) {
    Window* w = WindowOf(hwnd);
    if (w == nullptr || MenuModeOf(hwnd).active || !w->enabled)
        return;
    const int position = system ? -1 : (HasPosition(w, 0) ? 0 : -1);
    if (!HasPosition(w, position))
        return;
    MenuMode& mode = K().modes[hwnd];
    mode.active = true;
    K().altInMenuMode = false;
    SendMessage(hwnd, WM_INITMENU, position < 0 ? w->systemMenu : w->menu, 0);
    if (MenuModeOf(hwnd).active)
        OpenAt(hwnd, position);
}

void LeaveMenuMode(HWND hwnd) {
    auto it = K().modes.find(hwnd);
    if (it == K().modes.end())
        return;
    K().modes.erase(it);
    if (Window* w = WindowOf(hwnd))
        Driver().showMenuMode(w->hwnd, MenuModeOf(w->hwnd));
}

void HighlightMenuModeItem(HWND hwnd, int item) {
    auto it = K().modes.find(hwnd);
    Window* w = WindowOf(hwnd);
    if (it == K().modes.end() || w == nullptr)
        return;
    const Menu* m = MenuOf(PopupAt(w, it->second.position));
    if (m != nullptr && item >= 0 && item < static_cast<int>(m->items.size()) &&
        (m->items[static_cast<size_t>(item)].flags & MF_SEPARATOR) == 0)
        it->second.item = item;
}

bool MenuModeMessage(const MSG* msg) {
    if (msg == nullptr || (!IsKey(msg->message) && !IsChar(msg->message)))
        return false;
    const bool down = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    const bool inMode = MenuModeOf(msg->hwnd).active;
    if (down)
        K().lastKeyDown = msg->wParam;
    if (!inMode)
        return false;
    if (down) {
        MenuModeKeyDown(msg->hwnd, msg->wParam);
    } else if (IsKey(msg->message) && msg->wParam == VK_MENU && K().altInMenuMode) {
        K().altInMenuMode = false;
        LeaveMenuMode(msg->hwnd);
    }
    return true;
}

bool AltPressedAlone() {
    return K().lastKeyDown == VK_MENU;
}

void ResetMenuModes() {
    K() = KeyboardState{};
}

}  // namespace zplatform
