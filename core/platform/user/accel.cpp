// Accelerator tables: loaded from the resources, matched against key
// messages, turned into WM_COMMAND (or WM_SYSCOMMAND for an item of the
// system menu).
#include <map>

#include "handles.h"
#include "menu.h"
#include "queue.h"
#include "resfind.h"
#include "window.h"
#include "wm.h"

namespace zplatform {
namespace {

struct AcceleratorTable {
    const AcceleratorResource* resource = nullptr;
};

struct Accelerators {
    HandleTable<AcceleratorTable, HandleKind::Accelerators> tables;
    std::map<const AcceleratorResource*, HANDLE> loaded;  // one handle per table
    std::map<HANDLE, HANDLE> byInstance;                  // the latest table of each instance
    HANDLE latest = 0;
};

Accelerators& A() {
    static Accelerators a;
    return a;
}

bool Matches(const AcceleratorEntry& e, const MSG& msg, const KeyInfo& key) {
    const bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
    const bool character = msg.message == WM_CHAR || msg.message == WM_SYSCHAR;
    if (e.flags & FVIRTKEY) {
        return down && e.key == msg.wParam && ((e.flags & FSHIFT) != 0) == key.shift &&
               ((e.flags & FCONTROL) != 0) == key.control && ((e.flags & FALT) != 0) == key.alt;
    }
    // A character entry: the character typed, with Alt as the table asks.
    const bool alt = msg.message == WM_SYSCHAR;
    return character && e.key == msg.wParam && ((e.flags & FALT) != 0) == alt;
}

}  // namespace

HANDLE AcceleratorsFor(HWND hwnd) {
    Window* w = WindowOf(hwnd);
    while (w != nullptr && w->parent != 0 && WindowOf(w->parent) != nullptr) {
        w = WindowOf(w->parent);
    }
    if (w != nullptr) {
        auto it = A().byInstance.find(w->hInstance);
        if (it != A().byInstance.end() && A().tables.Find(it->second))
            return it->second;
    }
    return A().tables.Find(A().latest) ? A().latest : 0;
}

void ResetAccelerators() {
    A().tables.Clear();
    A().loaded.clear();
    A().byInstance.clear();
    A().latest = 0;
}

}  // namespace zplatform

using namespace zplatform;

HANDLE FAR PASCAL LoadAccelerators(HANDLE hInstance, LPCSTR lpTableName) {
    const AcceleratorResource* res = FindAccelerators(hInstance, lpTableName);
    if (res == nullptr || (res->entries == nullptr && res->count != 0) || res->count < 0)
        return 0;
    HANDLE h = 0;
    auto it = A().loaded.find(res);
    if (it != A().loaded.end() && A().tables.Find(it->second) != nullptr) {
        h = it->second;
    } else {
        auto table = std::make_unique<AcceleratorTable>();
        table->resource = res;
        h = A().tables.Add(std::move(table));
        if (h == 0)
            return 0;
        A().loaded[res] = h;
    }
    A().byInstance[hInstance] = h;
    A().latest = h;
    return h;
}

// A key message that matches an entry becomes WM_COMMAND (wParam the
// command, lParam MAKELONG(0, 1)) sent to hWnd, and the result is 1: the
// command arrives whatever the state of a menu item with the same id, so a
// program that greys an item still sees its key and decides itself. A
// command that is an item of the system menu (and of no other menu of the
// window) arrives as WM_SYSCOMMAND.
int16_t FAR PASCAL TranslateAccelerator(HWND hWnd, HANDLE hAccTable, LPMSG lpMsg) {
    if (lpMsg == nullptr)
        return 0;
    AcceleratorTable* table = A().tables.Find(hAccTable);
    Window* w = WindowOf(hWnd);
    // The keys of a window in menu mode work the menus.
    if (table == nullptr || w == nullptr || MenuModeOf(hWnd).active)
        return 0;
    const WORD m = lpMsg->message;
    if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN && m != WM_CHAR && m != WM_SYSCHAR)
        return 0;
    const KeyInfo key = KeyInfoOf(lpMsg);
    const AcceleratorResource* res = table->resource;
    const AcceleratorEntry* found = nullptr;
    for (int i = 0; i < res->count; ++i) {
        if (Matches(res->entries[i], *lpMsg, key)) {
            found = &res->entries[i];
            break;
        }
    }
    if (found == nullptr)
        return 0;
    const WORD cmd = found->cmd;
    HMENU owner;
    size_t index;
    const bool system = !FindMenuCommand(w->menu, cmd, &owner, &index) &&
                        FindMenuCommand(w->systemMenu, cmd, &owner, &index);
    SendMessage(hWnd, system ? WM_SYSCOMMAND : WM_COMMAND, cmd, MAKELONG(0, 1));
    return 1;
}
