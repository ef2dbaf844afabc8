// Edit fields, list boxes, push buttons and static texts: their state, their
// messages and what a person does with them.
#include "control.h"

#include <algorithm>
#include <cstring>
#include <list>

#include "../gdi/surface.h"
#include "../driver.h"
#include "../kernel/charset.h"
#include "dialog.h"

namespace zplatform {
namespace {

// ---- texts handed over in messages --------------------------------------------

struct ActiveArgument {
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
    serial = (serial + 1) & 0x00FFFFFFu;
    return static_cast<LONG>(0x5A000000u | serial);
}

LONG SendWithArgument(HWND hwnd, WORD msg, WORD wParam, const TextArgument& argument) {
    Window* w = FindWindow(hwnd);
    if (w == nullptr)
        return 0;
    LONG token = NextToken();
    ActiveArguments().push_back({token, argument});
    LONG result = CallWindow(w, msg, wParam, token);
    auto& active = ActiveArguments();
    for (auto it = active.begin(); it != active.end(); ++it) {
        if (it->token == token) {
            active.erase(it);
            break;
        }
    }
    return result;
}

bool HasStyle(const Window* w, DWORD style) {
    return (w->style & style) == style;
}

// Sorted order of list items: without regard to case, then by bytes, so
// the order never depends on the order the items came in.
bool ItemBefore(const ListItem& a, const ListItem& b) {
    int c = AnsiCompareNoCase(a.text.c_str(), b.text.c_str());
    if (c != 0)
        return c < 0;
    return a.text < b.text;
}

// ---- message handlers -----------------------------------------------------------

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
            if (a == nullptr || a->buffer == nullptr || wParam == 0)
                return true;
            size_t capacity = std::min<size_t>(a->capacity, wParam);
            *result = static_cast<LONG>(CopyBounded(a->buffer, capacity, w->text));
            return true;
        }
        case WM_SETTEXT: {
            const TextArgument* a = TextArgumentOf(lParam);
            *result = FALSE;
            if (a == nullptr || a->text == nullptr)
                return true;
            SetControlText(w->hwnd, std::string(a->text, strnlen(a->text, a->capacity)));
            *result = TRUE;
            return true;
        }
        default:
            return false;
    }
}

LONG EditHandler(Window* w, WORD msg, WORD wParam, LONG lParam) {
    Control* c = ControlOf(w, ControlKind::Edit);
    if (c == nullptr)
        return 0;
    LONG result = 0;
    if (HandleTextMessage(w, msg, wParam, lParam, &result))
        return result;
    if (msg == EM_LIMITTEXT) {
        c->limit = wParam == 0 ? kDefaultEditLimit : wParam;
        return 0;
    }
    return DefWindowProc(w->hwnd, msg, wParam, lParam);
}

LONG ListBoxHandler(Window* w, WORD msg, WORD wParam, LONG lParam) {
    Control* c = ControlOf(w, ControlKind::ListBox);
    if (c == nullptr)
        return LB_ERR;
    LONG result = 0;
    if (HandleTextMessage(w, msg, wParam, lParam, &result))
        return result;
    const int index = static_cast<int16_t>(wParam);
    const int count = static_cast<int>(c->items.size());
    switch (msg) {
        case LB_ADDSTRING: {
            const TextArgument* a = TextArgumentOf(lParam);
            if (a == nullptr || a->text == nullptr)
                return LB_ERR;
            return ListBoxAdd(w->hwnd, std::string(a->text, strnlen(a->text, a->capacity)),
                              kListItemPlain);
        }
        case LB_RESETCONTENT:
            ListBoxReset(w->hwnd);
            return 0;
        case LB_GETCOUNT:
            return count;
        case LB_GETCURSEL:
            return c->selection < 0 ? LB_ERR : c->selection;
        case LB_SETCURSEL:
            return ListBoxSetSelection(w->hwnd, index);
        case LB_GETTEXTLEN:
            if (index < 0 || index >= count)
                return LB_ERR;
            return static_cast<LONG>(c->items[index].text.size());
        case LB_GETTEXT: {
            if (index < 0 || index >= count)
                return LB_ERR;
            const TextArgument* a = TextArgumentOf(lParam);
            if (a == nullptr || a->buffer == nullptr)
                return LB_ERR;
            return static_cast<LONG>(CopyBounded(a->buffer, a->capacity, c->items[index].text));
        }
        case WM_KEYDOWN:
            ListBoxKey(w->hwnd, wParam);
            return 0;
        case WM_CHAR:
            ListBoxChar(w->hwnd, static_cast<char>(wParam));
            return 0;
        case LB_FINDSTRING:
        case LB_SELECTSTRING: {
            const TextArgument* a = TextArgumentOf(lParam);
            if (a == nullptr || a->text == nullptr)
                return LB_ERR;
            std::string prefix(a->text, strnlen(a->text, a->capacity));
            int found = ListBoxFind(w, index, prefix.c_str());
            if (found != LB_ERR && msg == LB_SELECTSTRING)
                ListBoxSetSelection(w->hwnd, found);
            return found;
        }
        default:
            return DefWindowProc(w->hwnd, msg, wParam, lParam);
    }
}

LONG ButtonOrStaticHandler(Window* w, WORD msg, WORD wParam, LONG lParam) {
    if (ControlOf(w) == nullptr)
        return 0;
    LONG result = 0;
    if (HandleTextMessage(w, msg, wParam, lParam, &result))
        return result;
    return DefWindowProc(w->hwnd, msg, wParam, lParam);
}

Control* LiveControl(HWND hwnd, ControlKind kind, Window** window) {
    Window* w = FindWindow(hwnd);
    Control* c = w ? ControlOf(w, kind) : nullptr;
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
    Window* dialog = FindWindow(w->parent);
    return dialog == nullptr || dialog->enabled;
}

}  // namespace

// ---- texts handed over in messages --------------------------------------------------

LONG SendTextMessage(HWND hwnd, WORD msg, WORD wParam, char* buffer, size_t capacity) {
    if (buffer == nullptr)
        return 0;
    return SendWithArgument(hwnd, msg, wParam, TextArgument{buffer, buffer, capacity});
}

LONG SendTextMessage(HWND hwnd, WORD msg, WORD wParam, const char* text) {
    if (text == nullptr)
        return 0;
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
    w->text = (control->kind == ControlKind::ListBox || item.text == nullptr) ? "" : item.text;
    w->enabled = (item.style & WS_DISABLED) == 0;
    w->visible = (item.style & WS_VISIBLE) != 0;
    w->control = std::move(control);
    Window* raw = w.get();
    HWND hwnd = AddWindow(std::move(w));
    if (hwnd == 0)
        return 0;
    raw->hwnd = hwnd;
    raw->widget = Driver().makeControl(hwnd, dialog->widget, Rect{x, y, width, height});
    return hwnd;
}

void NotifyParent(HWND control, WORD code) {
    Window* w = FindWindow(control);
    if (w == nullptr)
        return;
    Window* dialog = FindWindow(w->parent);
    if (dialog == nullptr)
        return;
    CallWindow(dialog, WM_COMMAND, static_cast<WORD>(w->id), MAKELONG(control, code));
}

// ---- text ---------------------------------------------------------------------------

void SetControlText(HWND control, const std::string& text) {
    Window* w = FindWindow(control);
    Control* c = ControlOf(w);
    if (c == nullptr || c->kind == ControlKind::ListBox)
        return;
    w->text = text;
    Driver().showControlText(w->hwnd);
    if (c->kind == ControlKind::Edit)
        NotifyParent(control, EN_CHANGE);
}

bool EditTextFits(Window* w, const std::string& text) {
    Control* c = ControlOf(w, ControlKind::Edit);
    if (c == nullptr)
        return false;
    if (static_cast<int>(text.size()) > c->limit)
        return false;
    if (HasStyle(w, ES_AUTOHSCROLL))
        return true;
    const int advance = Driver().textWidth(text.data(), static_cast<int>(text.size()));
    return advance <= c->width - 2 * kEditTextInset;
}

void EditTextEdited(HWND control, const std::string& text) {
    Window* w = nullptr;
    if (LiveControl(control, ControlKind::Edit, &w) == nullptr)
        return;
    if (w->text == text)
        return;
    w->text = text;
    NotifyParent(control, EN_CHANGE);
}

void TypeIntoEdit(HWND control, const std::string& text) {
    Window* w = nullptr;
    if (LiveControl(control, ControlKind::Edit, &w) == nullptr || !Workable(w))
        return;
    // Select all and type: the first key replaces the old text.
    if (text.empty()) {
        if (!w->text.empty()) {
            w->text.clear();
            Driver().showControlText(w->hwnd);
            NotifyParent(control, EN_CHANGE);
        }
        return;
    }
    for (size_t n = 1; n <= text.size(); ++n) {
        // The procedure may have changed or destroyed the field meanwhile.
        w = nullptr;
        if (LiveControl(control, ControlKind::Edit, &w) == nullptr)
            return;
        std::string typed = n == 1 ? text.substr(0, 1) : w->text + text[n - 1];
        if (!EditTextFits(w, typed))
            return;
        w->text = std::move(typed);
        Driver().showControlText(w->hwnd);
        NotifyParent(control, EN_CHANGE);
    }
}

// ---- list boxes ---------------------------------------------------------------------

int ListBoxAdd(HWND control, const std::string& text, DWORD data) {
    Window* w = nullptr;
    Control* c = LiveControl(control, ControlKind::ListBox, &w);
    if (c == nullptr)
        return LB_ERR;
    ListItem item{text, data};
    auto at = c->items.end();
    if (HasStyle(w, LBS_SORT))
        at = std::upper_bound(c->items.begin(), c->items.end(), item, ItemBefore);
    int index = static_cast<int>(at - c->items.begin());
    c->items.insert(at, std::move(item));
    if (c->selection >= index)
        ++c->selection;
    Driver().showListInsert(w->hwnd, index);
    return index;
}

void ListBoxAddMany(HWND control, std::vector<ListItem> items) {
    Window* w = nullptr;
    Control* c = LiveControl(control, ControlKind::ListBox, &w);
    if (c == nullptr)
        return;
    c->items.insert(c->items.end(), std::make_move_iterator(items.begin()),
                    std::make_move_iterator(items.end()));
    if (HasStyle(w, LBS_SORT)) {
        std::string selected = c->selection >= 0 ? c->items[c->selection].text : std::string();
        bool hadSelection = c->selection >= 0;
        std::stable_sort(c->items.begin(), c->items.end(), ItemBefore);
        if (hadSelection) {
            auto it = std::find_if(c->items.begin(), c->items.end(),
                                   [&](const ListItem& i) { return i.text == selected; });
            c->selection = static_cast<int>(it - c->items.begin());
        }
    }
    Driver().showListItems(w->hwnd);
}

void ListBoxReset(HWND control) {
    Window* w = nullptr;
    Control* c = LiveControl(control, ControlKind::ListBox, &w);
    if (c == nullptr)
        return;
    c->items.clear();
    c->selection = -1;
    c->topIndex = 0;
    Driver().showListItems(w->hwnd);
}

int ListBoxFind(Window* w, int start, const char* prefix) {
    Control* c = ControlOf(w, ControlKind::ListBox);
    if (c == nullptr || prefix == nullptr)
        return LB_ERR;
    const int count = static_cast<int>(c->items.size());
    if (count == 0)
        return LB_ERR;
    if (start < -1 || start >= count)
        start = -1;
    const size_t length = std::strlen(prefix);
    for (int step = 1; step <= count; ++step) {
        int i = (start + step) % count;
        const std::string& text = c->items[i].text;
        if (text.size() < length)
            continue;
        bool same = true;
        for (size_t k = 0; k < length && same; ++k) {
            same = AnsiUpperChar(static_cast<unsigned char>(text[k])) ==
                   AnsiUpperChar(static_cast<unsigned char>(prefix[k]));
        }
        if (same)
            return i;
    }
    return LB_ERR;
}

int ListItemHeight(const Control* c) {
    return c != nullptr ? std::max(1, Driver().fontFigures().Height()) : 1;
}

int ListBoxVisibleRows(Window* w) {
    Control* c = ControlOf(w, ControlKind::ListBox);
    if (c == nullptr)
        return 1;
    const int frame = HasStyle(w, WS_BORDER) ? kListBoxFrame : 0;
    return std::max(1, (c->height - 2 * frame) / ListItemHeight(c));
}

// The first item in view, moved as little as needed to show `index`, and
// never leaving empty rows below the last item.
static void ScrollIntoView(Window* w, Control* c, int index) {
    const int rows = ListBoxVisibleRows(w);
    const int count = static_cast<int>(c->items.size());
    int top = c->topIndex;
    if (index >= 0 && index < count) {
        if (index < top)
            top = index;
        else if (index >= top + rows)
            top = index - rows + 1;
    }
    c->topIndex = std::clamp(top, 0, std::max(0, count - rows));
}

int ListBoxSetSelection(HWND control, int index) {
    Window* w = nullptr;
    Control* c = LiveControl(control, ControlKind::ListBox, &w);
    if (c == nullptr)
        return LB_ERR;
    bool valid = index >= 0 && index < static_cast<int>(c->items.size());
    c->selection = valid ? index : -1;
    ScrollIntoView(w, c, c->selection);
    Driver().showListSelection(w->hwnd);
    return valid ? index : LB_ERR;
}

// The selection moved by the keyboard to `index` (kept inside the list):
// shown, and LBN_SELCHANGE when it changed.
static void KeyboardSelect(HWND control, Window* w, Control* c, int index) {
    const int count = static_cast<int>(c->items.size());
    index = std::clamp(index, 0, count - 1);
    if (index != c->selection) {
        ListBoxSelectionMoved(control, index);
        return;
    }
    ScrollIntoView(w, c, index);
    Driver().showListSelection(w->hwnd);
}

bool ListBoxKey(HWND control, WORD virtualKey) {
    Window* w = nullptr;
    Control* c = LiveControl(control, ControlKind::ListBox, &w);
    if (c == nullptr)
        return false;
    const int count = static_cast<int>(c->items.size());
    const int page = std::max(1, ListBoxVisibleRows(w) - 1);
    const int from = c->selection;
    int to;
    switch (virtualKey) {
        case VK_UP:
        case VK_LEFT:
            to = from < 0 ? 0 : from - 1;
            break;
        case VK_DOWN:
        case VK_RIGHT:
            to = from + 1;
            break;
        case VK_PRIOR:
            to = from < 0 ? 0 : from - page;
            break;
        case VK_NEXT:
            to = from < 0 ? page : from + page;
            break;
        case VK_HOME:
            to = 0;
            break;
        case VK_END:
            to = count - 1;
            break;
        default:
            return false;
    }
    if (count > 0 && Workable(w))
        KeyboardSelect(control, w, c, to);
    return true;
}

void ListBoxChar(HWND control, char ch) {
    Window* w = nullptr;
    Control* c = LiveControl(control, ControlKind::ListBox, &w);
    if (c == nullptr || !Workable(w) || static_cast<unsigned char>(ch) < 0x20)
        return;
    const char prefix[2] = {ch, '\0'};
    const int found = ListBoxFind(w, c->selection, prefix);
    if (found != LB_ERR)
        KeyboardSelect(control, w, c, found);
}

void ListBoxScrolled(HWND control, int top) {
    Window* w = nullptr;
    Control* c = LiveControl(control, ControlKind::ListBox, &w);
    if (c == nullptr)
        return;
    const int count = static_cast<int>(c->items.size());
    c->topIndex = std::clamp(top, 0, std::max(0, count - ListBoxVisibleRows(w)));
}

void ListBoxClick(HWND control, int index) {
    Window* w = nullptr;
    Control* c = LiveControl(control, ControlKind::ListBox, &w);
    if (c == nullptr || !Workable(w) || index < 0 || index >= static_cast<int>(c->items.size()))
        return;
    ListBoxSetSelection(control, index);
    if (Notifies(w))
        NotifyParent(control, LBN_SELCHANGE);
}

void ListBoxSelectionMoved(HWND control, int index) {
    Window* w = nullptr;
    Control* c = LiveControl(control, ControlKind::ListBox, &w);
    if (c == nullptr || !Workable(w) || index < 0 || index >= static_cast<int>(c->items.size()) ||
        index == c->selection)
        return;
    ListBoxSetSelection(control, index);
    if (Notifies(w))
        NotifyParent(control, LBN_SELCHANGE);
}

void ListBoxDoubleClick(HWND control, int index) {
    Window* w = nullptr;
    Control* c = LiveControl(control, ControlKind::ListBox, &w);
    if (c == nullptr || !Workable(w) || index < 0 || index >= static_cast<int>(c->items.size()))
        return;
    if (c->selection != index) {
        ListBoxClick(control, index);
        w = nullptr;
        c = LiveControl(control, ControlKind::ListBox, &w);
        if (c == nullptr || c->selection != index)
            return;
    }
    if (Notifies(w))
        NotifyParent(control, LBN_DBLCLK);
}

// ---- buttons ------------------------------------------------------------------------

void ButtonClick(HWND control) {
    Window* w = nullptr;
    if (LiveControl(control, ControlKind::Button, &w) == nullptr || !Workable(w))
        return;
    NotifyParent(control, BN_CLICKED);
}

bool IsDefaultButton(Window* w) {
    return ControlOf(w, ControlKind::Button) != nullptr && (w->style & 0x0F) == BS_DEFPUSHBUTTON;
}

}  // namespace zplatform
