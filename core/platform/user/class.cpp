// Window classes: RegisterClass and what CreateWindow finds of a class.
#include "class.h"

#include <memory>

#include "charset.h"
#include "menu.h"
#include "resfind.h"

namespace zplatform {
namespace {

// Registered window classes live in one list shared by the whole process: RegisterClass checks a
// description and copies it in, FindClass looks it up by name, and ClassMenu builds a menu from
// the stored menu name or number.
std::vector<WindowClass>& Classes() {
    static std::vector<WindowClass> classes;
    return classes;
}

}  // namespace

const WindowClass* FindClass(const char* name) {
    if (name == nullptr || IS_INTRESOURCE(name))
        return nullptr;
    // The pointer returned leads into the vector, so a later RegisterClass or ResetClasses can
    // invalidate it.
    for (const WindowClass& c : Classes()) {
        if (AnsiCompareNoCase(c.name.c_str(), name) == 0)
            return &c;
    }
    return nullptr;
}

HMENU ClassMenu(const WindowClass& c, HANDLE hInstance) {
    if (!c.hasMenu)
        return 0;
    LPCSTR name = c.menuByNumber ? MAKEINTRESOURCE(c.menuId) : c.menuName.c_str();
    // The instance recorded with the class is searched first, then the one passed in.
    const MenuResource* res = FindMenu(c.hInstance, name);
    if (res == nullptr)
        res = FindMenu(hInstance, name);
    return res ? BuildMenu(res) : 0;
}

void ResetClasses() {
    Classes().clear();
}

}  // namespace zplatform

using namespace zplatform;

BOOL FAR PASCAL RegisterClass(const WNDCLASS* lpWndClass) {
    if (lpWndClass == nullptr || lpWndClass->lpfnWndProc == nullptr)
        return FALSE;
    LPCSTR name = lpWndClass->lpszClassName;
    if (name == nullptr || IS_INTRESOURCE(name) || name[0] == '\0')
        return FALSE;
    // The lookup ignores case, so once "Main" is registered, "MAIN" is refused.
    if (FindClass(name) != nullptr)
        return FALSE;
    WindowClass c;
    c.name = name;
    c.style = lpWndClass->style;
    c.proc = lpWndClass->lpfnWndProc;
    c.hInstance = lpWndClass->hInstance;
    c.icon = lpWndClass->hIcon;
    c.cursor = lpWndClass->hCursor;
    c.background = lpWndClass->hbrBackground;
    if (lpWndClass->lpszMenuName != nullptr) {
        c.hasMenu = true;
        // A numbered menu carries its id in the pointer itself, which must not be read as text.
        if (IS_INTRESOURCE(lpWndClass->lpszMenuName)) {
            c.menuByNumber = true;
            c.menuId = static_cast<WORD>(reinterpret_cast<uintptr_t>(lpWndClass->lpszMenuName));
        } else {
            c.menuName = lpWndClass->lpszMenuName;
        }
    }
    Classes().push_back(std::move(c));
    return TRUE;
}
