// Menus: a menu bar, its popups and the system menu are HMENU objects kept
// here; the host is handed them as rows (WindowMenus) and reports a choice
// back by command id.
#ifndef ZENDRY_PLATFORM_USER_MENU_H
#define ZENDRY_PLATFORM_USER_MENU_H

#include <string>
#include <vector>

#include "resources.h"
#include "hostcalls.h"

namespace zplatform {

struct MenuItem {
    WORD flags = 0;  // MF_CHECKED, MF_GRAYED, MF_DISABLED, MF_SEPARATOR, MF_POPUP
    WORD id = 0;     // command id; 0 for a separator or a popup
    std::string text;
    HMENU popup = 0;  // the popup an MF_POPUP item opens
};

struct Menu {
    std::vector<MenuItem> items;
    bool bar = false;     // a window's menu bar
    bool system = false;  // a window's system menu
};

// The menu for a handle; nullptr when it is not a live menu.
Menu* MenuOf(HMENU hmenu);
// A new empty menu; 0 when no handle is left.
HMENU NewMenu(bool bar, bool system);
// Destroys a menu and its popups.
void DestroyMenuTree(HMENU hmenu);
// A menu bar made from a resource table; 0 for a table that does not hold
// together (a popup without items, a level that never ends).
HMENU BuildMenu(const MenuResource* resource);
// A window's system menu with its first item, Close (SC_CLOSE).
HMENU MakeSystemMenu();
// The item with this command id, searching popups depth first; false when
// there is none.
bool FindMenuCommand(HMENU hmenu, WORD id, HMENU* owner, size_t* index);
// Whether a menu is hmenu itself or one of its popups, at any depth.
bool MenuContains(HMENU root, HMENU hmenu);
// Forgets every menu (Reset).
void ResetMenus();

// The window's menus as rows, for the host; empty ones for an unknown
// window.
WindowMenus MenusOf(HWND hwnd);
// A menu has changed: every top-level window that shows it has the host
// show its menus anew.
void MenuChanged(HMENU hmenu);
// The window's menus were replaced or changed: the host shows them anew.
void ShowMenus(HWND hwnd);

// ---- menus from the keyboard (menuloop.cpp) ---------------------------------
// A window's menu mode (MenuMode, plain.h); LeaveMenuMode and
// HighlightMenuModeItem, which the host calls, are in hostcalls.h.
MenuMode MenuModeOf(HWND hwnd);
// SC_KEYMENU: WM_INITMENU, then the first menu of the bar (the control menu
// with `system`, or when there is no bar) opens with its first item
// highlighted. Nothing for a window without menus.
void EnterMenuMode(HWND hwnd, bool system);
// Every key and character message passes here before it is dispatched:
// true when the window is in menu mode and the menus took it.
bool MenuModeMessage(const MSG* msg);
// Whether the last key pressed was Alt, with nothing after it: its release
// opens the menu bar.
bool AltPressedAlone();
void ResetMenuModes();

}  // namespace zplatform

#endif  // ZENDRY_PLATFORM_USER_MENU_H
