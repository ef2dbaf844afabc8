// The test responder's window, menu, key and cursor part: it acts as the
// desktop and a person would, deterministically, and delivers what follows
// before it returns.
#include "responder.h"

#include "surface.h"
#include "driver.h"
#include "menu.h"
#include "queue.h"
#include "window.h"
#include "wm.h"

namespace zplatform {
namespace {

// The character a key types when pressed alone (no Shift), as a keyboard
// gives it.
std::u16string TypedText(WORD vk) {
    if (vk >= 'A' && vk <= 'Z')
        return std::u16string(1, static_cast<char16_t>(vk - 'A' + 'a'));
    if (vk >= '0' && vk <= '9')
        return std::u16string(1, static_cast<char16_t>(vk));
    switch (vk) {
        case VK_SPACE:
            return u" ";
        case VK_RETURN:
            return u"\r";
        case VK_TAB:
            return u"\t";
        case VK_BACK:
            return u"\b";
        case VK_ESCAPE:
            return std::u16string(1, char16_t{0x1B});
        default:
            return std::u16string();
    }
}

bool Choose(HWND hwnd, WORD id, bool system) {
    Window* w = WindowOf(hwnd);
    if (w == nullptr || !w->enabled)
        return false;
    HMENU menu = system ? w->systemMenu : w->menu;
    HMENU owner;
    size_t index;
    if (!FindMenuCommand(menu, id, &owner, &index))
        return false;
    SendMessage(hwnd, WM_INITMENU, menu, 0);
    w = WindowOf(hwnd);
    if (w == nullptr)
        return false;
    menu = system ? w->systemMenu : w->menu;
    if (!FindMenuCommand(menu, id, &owner, &index))
        return false;
    if (MenuOf(owner)->items[index].flags & (MF_GRAYED | MF_DISABLED))
        return false;
    PostMessage(hwnd, system ? WM_SYSCOMMAND : WM_COMMAND, id, 0);
    testing::PumpMessages();
    return true;
}

}  // namespace

namespace testing {

// The program's own loop, run until nothing is left: TranslateMessage, the
// accelerator table the window's program loaded, DispatchMessage. The quit
// message is left waiting, so the program's own loop (and every later call)
// still finds it.
bool PumpMessages(int16_t* exitCode) {
    for (int i = 0; i < 100000; ++i) {
        Driver().processEvents(false);
        MSG msg{};
        const Taken taken = TakeMessage(&msg);
        if (taken == Taken::Nothing)
            break;
        if (taken == Taken::Quit) {
            RequeueQuit(static_cast<int16_t>(msg.wParam));
            if (exitCode)
                *exitCode = static_cast<int16_t>(msg.wParam);
            return false;
        }
        TranslateMessage(&msg);
        HWND top = msg.hwnd;
        while (WindowOf(GetParent(top)) != nullptr)
            top = GetParent(top);
        if (HANDLE accel = AcceleratorsFor(top)) {
            if (TranslateAccelerator(top, accel, &msg))
                continue;
        }
        DispatchMessage(&msg);
    }
    return true;
}

std::vector<MenuItemState> MenuItems(HMENU hMenu) {
    std::vector<MenuItemState> items;
    Menu* m = MenuOf(hMenu);
    if (m == nullptr)
        return items;
    for (const MenuItem& item : m->items) {
        items.push_back(MenuItemState{item.id, item.text, (item.flags & MF_CHECKED) != 0,
                                      (item.flags & (MF_GRAYED | MF_DISABLED)) != 0,
                                      (item.flags & MF_SEPARATOR) != 0, item.popup != 0});
    }
    return items;
}

bool ChooseMenuItem(HWND hwnd, WORD id) {
    return Choose(hwnd, id, false);
}

bool ChooseSystemMenuItem(HWND hwnd, WORD id) {
    return Choose(hwnd, id, true);
}

void PressKey(HWND hwnd, WORD virtualKey) {
    if (WindowOf(hwnd) == nullptr)
        return;
    KeyInfo info;
    info.text = TypedText(virtualKey);
    // F10 and Alt pressed alone arrive as system keys.
    const bool system = virtualKey == VK_F10 || virtualKey == VK_MENU;
    PostKeyMessage(hwnd, system ? WM_SYSKEYDOWN : WM_KEYDOWN, virtualKey, info);
    PostKeyMessage(hwnd, system ? WM_SYSKEYUP : WM_KEYUP, virtualKey, KeyInfo{});
    PumpMessages();
}

void CloseWindow(HWND hwnd) {
    if (!PostMessage(hwnd, WM_CLOSE, 0, 0))
        return;
    PumpMessages();
}

HCURSOR CurrentCursor() {
    return CurrentCursorHandle();
}

ImageView IconPixels(HICON icon) {
    const SurfaceBuffer* image = IconImage(icon);
    return image != nullptr ? ImageView::Of(image->View(), PixelFormat::Argb32) : ImageView{};
}

}  // namespace testing
}  // namespace zplatform
