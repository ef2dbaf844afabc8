// Window classes: what RegisterClass keeps and CreateWindow reads.
#ifndef ZENDRY_PLATFORM_USER_CLASS_H
#define ZENDRY_PLATFORM_USER_CLASS_H

#include <string>
#include <vector>

#include "windows.h"

namespace zplatform {

struct WindowClass {
    std::string name;
    WORD style = 0;
    WNDPROC proc = nullptr;
    HANDLE hInstance = 0;
    HICON icon = 0;
    HCURSOR cursor = 0;
    HBRUSH background = 0;
    bool hasMenu = false;
    bool menuByNumber = false;
    WORD menuId = 0;
    std::string menuName;
};

// The class registered under a name (without regard to case); nullptr for
// none.
const WindowClass* FindClass(const char* name);
// The class menu of a new window: by the class's menu name, in the class's
// instance first and then in the window's; 0 for none.
HMENU ClassMenu(const WindowClass& c, HANDLE hInstance);
// Forgets every class (Reset).
void ResetClasses();

}  // namespace zplatform

#endif  // ZENDRY_PLATFORM_USER_CLASS_H
