// What every control shares: the control windows, their creation and
// classes, their texts and the texts handed over in messages. Each kind has
// its own file: edit.cpp, listbox.cpp, button.cpp.
#include "control.h"

#include <algorithm>
#include <cstring>
#include <list>

#include "surface.h"
#include "driver.h"
#include "charset.h"
#include "dialog.h"

namespace zplatform {
namespace {

// ---- texts handed over in messages --------------------------------------------

struct ActiveArgument {
    // The value passed as lParam; TextArgumentOf compares against it to find the argument.
    LONG token;
    TextArgument argument;
};

// A list, so a handler's pointer to its argument stays good while nested
// sends come and go.
std::list<ActiveArgument>& ActiveArguments() {
    static std::list<ActiveArgument> active;
    return active;
}

LONG NextToken() {
    // Tokens stay inside one recognisable range and never repeat soon.
    static uint32_t serial = 0;
    // The mask keeps the serial to 24 bits, so the top byte of a token stays 0x5A: serial 1 gives
    // 0x5A000001. After 0x00FFFFFF the serial wraps to 0, and a token value comes back only after
    // 16,777,216 sends.
    serial = (serial + 1) & 0x00FFFFFFu;
    return static_cast<LONG>(0x5A000000u | serial);
}

// Both SendTextMessage overloads end here. The argument is copied into the list, but the
// characters it points to stay the sender's, so a handler may use them only until this call
// returns.
LONG SendWithArgument(HWND hwnd, WORD msg, WORD wParam, const TextArgument& argument) {
    Window* w = WindowOf(hwnd);
    if (w == nullptr)
        return 0;
    LONG token = NextToken();
    // The entry has to be in the list before the call, because the handler looks its token up
    // while the call runs.
    ActiveArguments().push_back({token, argument});
    LONG result = CallWindow(w, msg, wParam, token);
    auto& active = ActiveArguments();
    // Once the entry is erased the token names nothing, so a handler that kept the lParam gets
    // nullptr from TextArgumentOf instead of a dead buffer.
    for (auto it = active.begin(); it != active.end(); ++it) {
        if (it->token == token) {
            active.erase(it);
            break;
        }
    }
    return result;
}

}  // namespace

// WM_GETTEXT, WM_SETTEXT and WM_GETTEXTLENGTH, which every control answers
// alike; true when the message was one of them.
bool HandleTextMessage(Window* w, WORD msg, WORD wParam, LONG lParam, LONG* result) {
    switch (msg) {
        case WM_GETTEXTLENGTH:
            *result = static_cast<LONG>(w->text.size());
            return true;
        case WM_GETTEXT: {
            const TextArgument* a = TextArgumentOf(lParam);
            *result = 0;
            // An argument made from a read-only text has no buffer; the message then counts as
            // handled, with 0 characters copied.
            if (a == nullptr || a->buffer == nullptr || wParam == 0)
                return true;
            // Both the sender's buffer size and wParam limit the copy, zero included. With
            // capacity 10, wParam 4 and the text HELLO, the buffer gets HEL and the result is 3.
            size_t capacity = std::min<size_t>(a->capacity, wParam);
            *result = static_cast<LONG>(CopyBounded(a->buffer, capacity, w->text));
            return true;
        }
        case WM_SETTEXT: {
            const TextArgument* a = TextArgumentOf(lParam);
            *result = FALSE;
            if (a == nullptr || a->text == nullptr)
                return true;
            // strnlen stops at the capacity, so a buffer without a closing zero is not read past
            // its end.
            SetControlText(w->hwnd, std::string(a->text, strnlen(a->text, a->capacity)));
            *result = TRUE;
            return true;
        }
        default:
            return false;
    }
}

bool HasStyle(const Window* w, DWORD style) {
    // Every bit of the mask must be set, which matters for styles made of several bits.
    return (w->style & style) == style;
}

Control* LiveControl(HWND hwnd, ControlKind kind, Window** window) {
    Window* w = WindowOf(hwnd);
    Control* c = w ? ControlOf(w, kind) : nullptr;
    // The window is handed out only together with a control of the right kind; otherwise the
    // caller's pointer is set to nullptr as well.
    if (window)
        *window = c ? w : nullptr;
    return c;
}

bool Notifies(const Window* w) {
    return (w->style & LBS_NOTIFY) != 0;
}

// A person can work a control only while it and its dialog are enabled.
bool Workable(const Window* w) {
    if (!w->enabled)
        return false;
    Window* dialog = WindowOf(w->parent);
    return dialog == nullptr || dialog->enabled;
}

// ---- texts handed over in messages --------------------------------------------------

LONG SendTextMessage(HWND hwnd, WORD msg, WORD wParam, char* buffer, size_t capacity) {
    if (buffer == nullptr)
        return 0;
    // The buffer is both the place to write and the text to read, so this overload can carry
    // either direction.
    return SendWithArgument(hwnd, msg, wParam, TextArgument{buffer, buffer, capacity});
}

LONG SendTextMessage(HWND hwnd, WORD msg, WORD wParam, const char* text) {
    if (text == nullptr)
        return 0;
    // The null buffer makes WM_GETTEXT refuse to write into a read-only text. The capacity counts
    // the closing zero.
    return SendWithArgument(hwnd, msg, wParam, TextArgument{nullptr, text, std::strlen(text) + 1});
}

const TextArgument* TextArgumentOf(LONG lParam) {
    for (const ActiveArgument& a : ActiveArguments()) {
        if (a.token == lParam)
            return &a.argument;
    }
    return nullptr;
}

size_t CopyBounded(char* buffer, size_t capacity, const std::string& text) {
    if (buffer == nullptr || capacity == 0)
        return 0;
    // One byte is kept for the zero. The check above matters here: with capacity 0 the subtraction
    // would wrap to a huge size.
    size_t n = std::min(text.size(), capacity - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return n;
}

// ---- control windows --------------------------------------------------------------

Control* ControlOf(Window* w) {
    return w ? dynamic_cast<Control*>(w->control.get()) : nullptr;
}

Control* ControlOf(Window* w, ControlKind kind) {
    Control* c = ControlOf(w);
    return c && c->kind == kind ? c : nullptr;
}

void RegisterControlClasses() {
    RegisterWindowHandler("EDIT", EditHandler);
    RegisterWindowHandler("LISTBOX", ListBoxHandler);
    RegisterWindowHandler("BUTTON", ButtonOrStaticHandler);
    RegisterWindowHandler("STATIC", ButtonOrStaticHandler);
}

HWND CreateControl(Window* dialog, const DialogItemResource& item, int x, int y, int width,
                   int height) {
    if (dialog == nullptr || item.className == nullptr)
        return 0;
    std::string className = item.className;
    // The uppercase form is compared below and also stored as the window's class name, matching
    // the spelling in RegisterControlClasses; a template may say Edit or EDIT.
    for (char& ch : className)
        ch = static_cast<char>(AnsiUpperChar(static_cast<unsigned char>(ch)));
    auto control = std::make_unique<Control>();
    if (className == "EDIT") {
        control->kind = ControlKind::Edit;
    } else if (className == "LISTBOX") {
        control->kind = ControlKind::ListBox;
    } else if (className == "BUTTON") {
        control->kind = ControlKind::Button;
    } else if (className == "STATIC") {
        control->kind = ControlKind::Static;
    } else {
        return 0;
    }
    control->width = width;
    control->height = height;

    auto w = std::make_unique<Window>();
    w->className = className;
    w->style = item.style;
    w->parent = dialog->hwnd;
    w->id = item.id;
    w->hInstance = dialog->hInstance;
    // A list box ignores the template's text. A null text becomes empty, since a std::string
    // cannot be made from a null pointer.
    w->text = (control->kind == ControlKind::ListBox || item.text == nullptr) ? "" : item.text;
    w->enabled = (item.style & WS_DISABLED) == 0;
    w->visible = (item.style & WS_VISIBLE) != 0;
    w->control = std::move(control);
    // Taken before the move, which leaves w empty; the control's state is likewise reached through
    // the window from here on.
    Window* raw = w.get();
    HWND hwnd = AddWindow(std::move(w));
    if (hwnd == 0)
        return 0;
    // The handle exists only once the window is in the table, and it must be set before the host
    // is told of the control.
    raw->hwnd = hwnd;
    ControlShown shown;
    shown.kind = ControlOf(raw)->kind;
    shown.style = raw->style;
    shown.text = raw->text;
    shown.enabled = raw->enabled;
    shown.visible = raw->visible;
    if (shown.kind == ControlKind::ListBox)
        shown.itemHeight = ListItemHeight(ControlOf(raw));
    Driver().makeControl(hwnd, dialog->hwnd, Rect{x, y, width, height}, shown);
    return hwnd;
}

void NotifyParent(HWND control, WORD code) {
    Window* w = WindowOf(control);
    if (w == nullptr)
        return;
    Window* dialog = WindowOf(w->parent);
    if (dialog == nullptr)
        return;
    // The low word of lParam is the control's handle and the high word the code: handle 0x0012
    // with EN_CHANGE (0x0300) gives 0x03000012.
    CallWindow(dialog, WM_COMMAND, static_cast<WORD>(w->id), MAKELONG(control, code));
}

// ---- text ---------------------------------------------------------------------------

void SetControlText(HWND control, const std::string& text) {
    Window* w = WindowOf(control);
    Control* c = ControlOf(w);
    if (c == nullptr || c->kind == ControlKind::ListBox)
        return;
    w->text = text;
    Driver().showControlText(w->hwnd, w->text);
    // Sent last, so the dialog already finds the new text when it asks. Its procedure may destroy
    // the control, so w must not be used after this.
    if (c->kind == ControlKind::Edit)
        NotifyParent(control, EN_CHANGE);
}

}  // namespace zplatform
