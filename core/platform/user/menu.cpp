// Menus: menu bars and popups from the resource tables, the system menu,
// and the operations on their items by command id or position.
#include "menu.h"

#include <functional>

#include "handles.h"
#include "driver.h"
#include "resfind.h"
#include "window.h"
#include "wm.h"

namespace zplatform {
namespace {

// Popups nest no deeper than this; a deeper table is refused.
constexpr int kMaxMenuDepth = 8;
// Items one menu holds at most.
constexpr size_t kMaxMenuItems = 1024;

HandleTable<Menu, HandleKind::Menu>& Menus() {
    static HandleTable<Menu, HandleKind::Menu> menus;
    return menus;
}

// Reads one level of a resource table from items[*pos] up to and including
// the item marked MF_END; false when the table ends first or nests too deep.
bool ReadLevel(const MenuResource& res, int* pos, HMENU into, int depth) {
    if (depth > kMaxMenuDepth)
        return false;
    while (*pos < res.count) {
        const MenuItemResource& item = res.items[*pos];
        ++*pos;
        MenuItem mi;
        mi.flags = item.flags & (MF_CHECKED | MF_GRAYED | MF_DISABLED | MF_SEPARATOR | MF_POPUP |
                                 MF_MENUBREAK | MF_MENUBARBREAK);
        mi.text = item.text ? item.text : "";
        if (item.flags & MF_POPUP) {
            mi.popup = NewMenu(false, false);
            if (mi.popup == 0)
                return false;
            Menu* m = MenuOf(into);
            m->items.push_back(mi);
            if (!ReadLevel(res, pos, mi.popup, depth + 1))
                return false;
        } else {
            mi.id = (item.flags & MF_SEPARATOR) ? 0 : item.id;
            if (item.text == nullptr && item.id == 0)
                mi.flags |= MF_SEPARATOR;
            Menu* m = MenuOf(into);
            if (m->items.size() >= kMaxMenuItems)
                return false;
            m->items.push_back(mi);
        }
        if (item.flags & MF_END)
            return true;
    }
    return false;
}

// Visits a menu and its popups; stops when the visitor returns true.
bool Visit(HMENU hmenu, const std::function<bool(HMENU, Menu&)>& visit, int depth = 0) {
    Menu* m = MenuOf(hmenu);
    if (m == nullptr || depth > kMaxMenuDepth)
        return false;
    if (visit(hmenu, *m))
        return true;
    for (size_t i = 0; i < m->items.size(); ++i) {
        HMENU popup = m->items[i].popup;
        if (popup != 0 && Visit(popup, visit, depth + 1))
            return true;
    }
    return false;
}

// Adds the rows of a menu and its popups, depth first, from `level` on.
void AddRows(HMENU hmenu, int level, std::vector<MenuRow>* rows) {
    const Menu* m = MenuOf(hmenu);
    if (m == nullptr || level > kMaxMenuDepth)
        return;
    for (const MenuItem& item : m->items) {
        rows->push_back(MenuRow{level, item.flags, item.id, item.text, item.popup});
        if (item.popup != 0)
            AddRows(item.popup, level + 1, rows);
    }
}

// The item an operation names: by command id (searching popups) or by
// position in the menu itself.
bool FindItem(HMENU hmenu, WORD item, WORD flags, HMENU* owner, size_t* index) {
    if (flags & MF_BYPOSITION) {
        Menu* m = MenuOf(hmenu);
        if (m == nullptr || item >= m->items.size())
            return false;
        *owner = hmenu;
        *index = item;
        return true;
    }
    return FindMenuCommand(hmenu, item, owner, index);
}

}  // namespace

Menu* MenuOf(HMENU hmenu) {
    return hmenu ? Menus().Find(hmenu) : nullptr;
}

HMENU NewMenu(bool bar, bool system) {
    auto m = std::make_unique<Menu>();
    m->bar = bar;
    m->system = system;
    return Menus().Add(std::move(m));
}

void DestroyMenuTree(HMENU hmenu) {
    Menu* m = MenuOf(hmenu);
    if (m == nullptr)
        return;
    std::vector<HMENU> popups;
    for (const MenuItem& item : m->items) {
        if (item.popup)
            popups.push_back(item.popup);
    }
    Menus().Remove(hmenu);
    for (HMENU p : popups)
        DestroyMenuTree(p);
}

HMENU BuildMenu(const MenuResource* resource) {
    if (resource == nullptr || resource->items == nullptr || resource->count <= 0)
        return 0;
    HMENU bar = NewMenu(true, false);
    if (bar == 0)
        return 0;
    int pos = 0;
    if (!ReadLevel(*resource, &pos, bar, 0)) {
        DestroyMenuTree(bar);
        return 0;
    }
    return bar;
}

HMENU MakeSystemMenu() {
    HMENU h = NewMenu(false, true);
    if (Menu* m = MenuOf(h)) {
        MenuItem close;
        close.id = SC_CLOSE;
        close.text = "&Close\tAlt+F4";
        m->items.push_back(close);
    }
    return h;
}

bool FindMenuCommand(HMENU hmenu, WORD id, HMENU* owner, size_t* index) {
    return Visit(hmenu, [&](HMENU h, Menu& m) {
        for (size_t i = 0; i < m.items.size(); ++i) {
            const MenuItem& item = m.items[i];
            if (item.popup == 0 && !(item.flags & MF_SEPARATOR) && item.id == id) {
                *owner = h;
                *index = i;
                return true;
            }
        }
        return false;
    });
}

bool MenuContains(HMENU root, HMENU hmenu) {
    if (hmenu == 0)
        return false;
    return Visit(root, [&](HMENU h, Menu&) { return h == hmenu; });
}

WindowMenus MenusOf(HWND hwnd) {
    WindowMenus menus;
    const Window* w = WindowOf(hwnd);
    if (w == nullptr)
        return menus;
    if (MenuOf(w->menu) != nullptr) {
        menus.menu = w->menu;
        AddRows(w->menu, 0, &menus.menuRows);
    }
    if (MenuOf(w->systemMenu) != nullptr) {
        menus.system = w->systemMenu;
        AddRows(w->systemMenu, 0, &menus.systemRows);
    }
    return menus;
}

void ShowMenus(HWND hwnd) {
    if (Driver().isTopLevel(hwnd))
        Driver().showMenus(hwnd, MenusOf(hwnd));
}

void MenuChanged(HMENU hmenu) {
    for (HWND h : AllWindows()) {
        const Window* w = WindowOf(h);
        if (w != nullptr && (MenuContains(w->menu, hmenu) || MenuContains(w->systemMenu, hmenu)))
            ShowMenus(h);
    }
}

void ResetMenus() {
    Menus().Clear();
}

}  // namespace zplatform

using namespace zplatform;

HMENU FAR PASCAL LoadMenu(HANDLE hInstance, LPCSTR lpMenuName) {
    return BuildMenu(FindMenu(hInstance, lpMenuName));
}

HMENU FAR PASCAL GetMenu(HWND hWnd) {
    Window* w = WindowOf(hWnd);
    return w != nullptr && MenuOf(w->menu) != nullptr ? w->menu : 0;
}

HMENU FAR PASCAL GetSubMenu(HMENU hMenu, int16_t nPos) {
    Menu* m = MenuOf(hMenu);
    if (m == nullptr || nPos < 0 || static_cast<size_t>(nPos) >= m->items.size())
        return 0;
    return m->items[static_cast<size_t>(nPos)].popup;
}

// bRevert TRUE puts the system menu back as it was made (Close alone) and
// returns 0.
HMENU FAR PASCAL GetSystemMenu(HWND hWnd, BOOL bRevert) {
    Window* w = WindowOf(hWnd);
    if (w == nullptr || MenuOf(w->systemMenu) == nullptr)
        return 0;
    if (bRevert) {
        HMENU old = w->systemMenu;
        w->systemMenu = MakeSystemMenu();
        DestroyMenuTree(old);
        ShowMenus(w->hwnd);
        return 0;
    }
    return w->systemMenu;
}

// MF_APPEND adds an item (a separator with MF_SEPARATOR) at the end;
// MF_INSERT puts it before the item wIDChangeItem names (at the end when
// that is -1 or missing); MF_CHANGE replaces that item's text and id;
// MF_DELETE removes it. The item is named by command id, or by position
// with MF_BYPOSITION.
BOOL FAR PASCAL ChangeMenu(HMENU hMenu, WORD wIDChangeItem, LPCSTR lpNewItem, WORD wIDNewItem,
                           WORD wFlags) {
    Menu* m = MenuOf(hMenu);
    if (m == nullptr)
        return FALSE;
    const bool deleting = (wFlags & MF_DELETE) != 0 && (wFlags & (MF_APPEND | MF_CHANGE)) == 0;
    MenuItem item;
    item.flags = wFlags & (MF_CHECKED | MF_GRAYED | MF_DISABLED | MF_SEPARATOR | MF_MENUBREAK |
                           MF_MENUBARBREAK);
    if (deleting) {
        // Only the item to delete is named.
    } else if (wFlags & MF_POPUP) {
        // The new item opens an existing popup, named by wIDNewItem.
        if (MenuOf(wIDNewItem) == nullptr || wIDNewItem == hMenu)
            return FALSE;
        item.flags |= MF_POPUP;
        item.popup = wIDNewItem;
    } else if (!(wFlags & MF_SEPARATOR)) {
        item.id = wIDNewItem;
    }
    if (!deleting && !(wFlags & MF_SEPARATOR)) {
        if (lpNewItem == nullptr || IS_INTRESOURCE(lpNewItem))
            return FALSE;
        item.text = lpNewItem;
    }
    const WORD by = wFlags & MF_BYPOSITION;
    if (wFlags & MF_APPEND) {
        if (m->items.size() >= kMaxMenuItems)
            return FALSE;
        m->items.push_back(std::move(item));
    } else if (deleting) {
        HMENU owner;
        size_t index;
        if (!FindItem(hMenu, wIDChangeItem, by, &owner, &index))
            return FALSE;
        Menu* om = MenuOf(owner);
        HMENU popup = om->items[index].popup;
        om->items.erase(om->items.begin() + static_cast<std::ptrdiff_t>(index));
        DestroyMenuTree(popup);
    } else if (wFlags & MF_CHANGE) {
        HMENU owner;
        size_t index;
        if (!FindItem(hMenu, wIDChangeItem, by, &owner, &index))
            return FALSE;
        MenuItem& target = MenuOf(owner)->items[index];
        if (target.popup != 0 && target.popup != item.popup)
            DestroyMenuTree(target.popup);
        target = std::move(item);
    } else {
        HMENU owner = hMenu;
        size_t index = m->items.size();
        if (wIDChangeItem != 0xFFFF && !FindItem(hMenu, wIDChangeItem, by, &owner, &index)) {
            owner = hMenu;
            index = m->items.size();
        }
        Menu* om = MenuOf(owner);
        if (om->items.size() >= kMaxMenuItems)
            return FALSE;
        om->items.insert(om->items.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
    }
    MenuChanged(hMenu);
    return TRUE;
}

// Sets the `mask` bits of an item's flags to those of `how` (which also says
// whether `id` is a command or a position); the bits it had, or -1 when
// there is no such item. The host hears of it when a bit changed.
static BOOL ReplaceItemFlags(HMENU hMenu, WORD id, WORD how, WORD mask) {
    HMENU owner;
    size_t index;
    if (!FindItem(hMenu, id, how & MF_BYPOSITION, &owner, &index))
        return -1;
    MenuItem& item = MenuOf(owner)->items[index];
    const BOOL previous = item.flags & mask;
    item.flags = static_cast<WORD>((item.flags & ~mask) | (how & mask));
    if ((item.flags & mask) != previous)
        MenuChanged(owner);
    return previous;
}

BOOL FAR PASCAL CheckMenuItem(HMENU hMenu, WORD wIDCheckItem, WORD wCheck) {
    return ReplaceItemFlags(hMenu, wIDCheckItem, wCheck, MF_CHECKED);
}

BOOL FAR PASCAL EnableMenuItem(HMENU hMenu, WORD wIDEnableItem, WORD wEnable) {
    return ReplaceItemFlags(hMenu, wIDEnableItem, wEnable, MF_GRAYED | MF_DISABLED);
}

// The item's flags (MF_CHECKED, MF_GRAYED, MF_SEPARATOR, MF_POPUP ...);
// (WORD)-1 when there is no such item.
WORD FAR PASCAL GetMenuState(HMENU hMenu, WORD wId, WORD wFlags) {
    HMENU owner;
    size_t index;
    if (!FindItem(hMenu, wId, wFlags & MF_BYPOSITION, &owner, &index))
        return 0xFFFF;
    const MenuItem& item = MenuOf(owner)->items[index];
    return item.flags & (MF_CHECKED | MF_GRAYED | MF_DISABLED | MF_SEPARATOR | MF_POPUP |
                         MF_MENUBREAK | MF_MENUBARBREAK);
}

void FAR PASCAL DrawMenuBar(HWND hWnd) {
    if (WindowOf(hWnd) != nullptr)
        ShowMenus(hWnd);
}
