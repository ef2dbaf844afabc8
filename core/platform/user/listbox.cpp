// List boxes: their items in LBS_SORT order, their messages, the selection
// and what a person does with the mouse and the keys.
#include "control.h"

#include <algorithm>
#include <cstring>

#include "driver.h"
#include "charset.h"

namespace zplatform {

namespace {

// Sorted order of list items: without regard to case, then by bytes, so
// the order never depends on the order the items came in.
bool ItemBefore(const ListItem& a, const ListItem& b) {
    // "README" and "readme" tie here, and the byte comparison then puts "README" first because 'R'
    // (0x52) is below 'r' (0x72).
    int c = AnsiCompareNoCase(a.text.c_str(), b.text.c_str());
    if (c != 0)
        return c < 0;
    return a.text < b.text;
}

}  // namespace

LONG ListBoxHandler(Window* w, WORD msg, WORD wParam, LONG lParam) {
    Control* c = ControlOf(w, ControlKind::ListBox);
    if (c == nullptr)
        return LB_ERR;
    LONG result = 0;
    if (HandleTextMessage(w, msg, wParam, lParam, &result))
        return result;
    // wParam is unsigned, so the cast turns 0xFFFF into -1, which clears the selection in
    // LB_SETCURSEL and starts a search at the first item.
    const int index = static_cast<int16_t>(wParam);
    const int count = static_cast<int>(c->items.size());
    switch (msg) {
        case LB_ADDSTRING: {
            const TextArgument* a = TextArgumentOf(lParam);
            if (a == nullptr || a->text == nullptr)
                return LB_ERR;
            // strnlen keeps the read within the argument's capacity even when the text has no
            // terminating zero.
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
            // The index is the item before the first one examined, not the first one itself. Only
            // LB_SELECTSTRING goes on to select the match; when nothing matches, both messages
            // leave the selection alone.
            int found = ListBoxFind(w, index, prefix.c_str());
            if (found != LB_ERR && msg == LB_SELECTSTRING)
                ListBoxSetSelection(w->hwnd, found);
            return found;
        }
        default:
            return DefWindowProc(w->hwnd, msg, wParam, lParam);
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
    // upper_bound places a new item after those that compare equal to it. Without LBS_SORT it goes
    // at the end.
    if (HasStyle(w, LBS_SORT))
        at = std::upper_bound(c->items.begin(), c->items.end(), item, ItemBefore);
    int index = static_cast<int>(at - c->items.begin());
    c->items.insert(at, std::move(item));
    // An insertion at or above the selected item pushes it down one row, so the index follows it:
    // selection 3 becomes 4 when an item goes in at 1. With no selection (-1) the test fails for
    // every index.
    if (c->selection >= index)
        ++c->selection;
    // The stored element is passed because the local item has been moved from.
    Driver().showListInsert(w->hwnd, index, c->items[static_cast<size_t>(index)],
                            ListBoxPosition(c));
    return index;
}

// Appends the whole batch, then sorts once and updates the driver once, rather than doing both per
// item as repeated ListBoxAdd calls would.
void ListBoxAddMany(HWND control, std::vector<ListItem> items) {
    Window* w = nullptr;
    Control* c = LiveControl(control, ControlKind::ListBox, &w);
    if (c == nullptr)
        return;
    c->items.insert(c->items.end(), std::make_move_iterator(items.begin()),
                    std::make_move_iterator(items.end()));
    if (HasStyle(w, LBS_SORT)) {
        // Sorting changes positions, so the selected item's text is copied first and looked up
        // again afterwards. In an unsorted list the new items go behind the old ones and the index
        // stays right.
        std::string selected = c->selection >= 0 ? c->items[c->selection].text : std::string();
        bool hadSelection = c->selection >= 0;
        std::stable_sort(c->items.begin(), c->items.end(), ItemBefore);
        if (hadSelection) {
            auto it = std::find_if(c->items.begin(), c->items.end(),
                                   [&](const ListItem& i) { return i.text == selected; });
            c->selection = static_cast<int>(it - c->items.begin());
        }
    }
    Driver().showListItems(w->hwnd, c->items, ListBoxPosition(c));
}

void ListBoxReset(HWND control) {
    Window* w = nullptr;
    Control* c = LiveControl(control, ControlKind::ListBox, &w);
    if (c == nullptr)
        return;
    c->items.clear();
    // Selection and top row are indexes into the items, so they are reset together with them.
    c->selection = -1;
    c->topIndex = 0;
    Driver().showListItems(w->hwnd, c->items, ListBoxPosition(c));
}

int ListBoxFind(Window* w, int start, const char* prefix) {
    Control* c = ControlOf(w, ControlKind::ListBox);
    if (c == nullptr || prefix == nullptr)
        return LB_ERR;
    const int count = static_cast<int>(c->items.size());
    if (count == 0)
        return LB_ERR;
    // A start outside the list counts as -1, which makes the first item the first candidate.
    if (start < -1 || start >= count)
        start = -1;
    const size_t length = std::strlen(prefix);
    for (int step = 1; step <= count; ++step) {
        // The search begins after start, wraps round and tries start itself last: with 4 items and
        // start 2 the order is 3, 0, 1, 2.
        int i = (start + step) % count;
        const std::string& text = c->items[i].text;
        // Skipping shorter texts also keeps text[k] in range below. An empty prefix matches the
        // first item tried.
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

ListSelection ListBoxPosition(const Control* c) {
    return ListSelection{c->selection, c->topIndex};
}

int ListItemHeight(const Control* c) {
    // At least 1, because ListBoxVisibleRows divides by it.
    return c != nullptr ? std::max(1, Driver().fontFigures().Height()) : 1;
}

int ListBoxVisibleRows(Window* w) {
    Control* c = ControlOf(w, ControlKind::ListBox);
    if (c == nullptr)
        return 1;
    const int frame = HasStyle(w, WS_BORDER) ? kListBoxFrame : 0;
    // Only whole rows count: a height of 100 with a frame of 1 and items 16 high gives 98 / 16 =
    // 6. The minimum of 1 keeps the paging and scrolling sums valid for a tiny control.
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
    // An index outside the list clears the selection and returns LB_ERR, even when the caller
    // passes -1 to clear it on purpose. No notification is sent from here; ListBoxClick adds that.
    c->selection = valid ? index : -1;
    ScrollIntoView(w, c, c->selection);
    Driver().showListSelection(w->hwnd, ListBoxPosition(c));
    return valid ? index : LB_ERR;
}

// The selection moved by the keyboard to `index` (kept inside the list):
// shown, and LBN_SELCHANGE when it changed.
static void KeyboardSelect(HWND control, Window* w, Control* c, int index) {
    const int count = static_cast<int>(c->items.size());
    // Needs a non-empty list, since std::clamp requires its upper bound not to be below the lower;
    // ListBoxKey checks the count, and ListBoxChar comes here only with a found item.
    index = std::clamp(index, 0, count - 1);
    if (index != c->selection) {
        // This can notify the parent, whose procedure may destroy the control, so w and c are not
        // used afterwards.
        ListBoxSelectionMoved(control, index);
        return;
    }
    // The selected item may have been scrolled out of view, so it is brought back even though
    // nothing changed.
    ScrollIntoView(w, c, index);
    Driver().showListSelection(w->hwnd, ListBoxPosition(c));
}

// Returns whether the key is one the list uses, not whether the selection moved: an arrow key in
// an empty list still gives true.
bool ListBoxKey(HWND control, WORD virtualKey) {
    Window* w = nullptr;
    Control* c = LiveControl(control, ControlKind::ListBox, &w);
    if (c == nullptr)
        return false;
    const int count = static_cast<int>(c->items.size());
    // One row less than is visible, so a row of the old page stays in view: 6 rows page by 5.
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
            // With no selection, from is -1 and this gives the first item. Targets past either end
            // are left for KeyboardSelect to clamp.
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
    // Control characters such as Tab and Enter are dropped. The unsigned cast keeps characters
    // from 0x80 up from counting as negative and being dropped too.
    if (c == nullptr || !Workable(w) || static_cast<unsigned char>(ch) < 0x20)
        return;
    const char prefix[2] = {ch, '\0'};
    // Starting after the selection makes repeated presses of a letter step through the items that
    // begin with it, and then wrap.
    const int found = ListBoxFind(w, c->selection, prefix);
    if (found != LB_ERR)
        KeyboardSelect(control, w, c, found);
}

int ListBoxScrolled(HWND control, int top) {
    Window* w = nullptr;
    Control* c = LiveControl(control, ControlKind::ListBox, &w);
    if (c == nullptr)
        return -1;
    const int count = static_cast<int>(c->items.size());
    // The top row stops where the last page is full: 20 items in 6 rows turn a request for 18 into
    // 14. The selection stays as it is, and the caller gets the row actually used.
    c->topIndex = std::clamp(top, 0, std::max(0, count - ListBoxVisibleRows(w)));
    return c->topIndex;
}

void ListBoxClick(HWND control, int index) {
    Window* w = nullptr;
    Control* c = LiveControl(control, ControlKind::ListBox, &w);
    if (c == nullptr || !Workable(w) || index < 0 || index >= static_cast<int>(c->items.size()))
        return;
    // The selection changes before LBN_SELCHANGE, so the parent can query the new one. Clicking
    // the item already selected notifies again; ListBoxSelectionMoved filters that case out.
    ListBoxSetSelection(control, index);
    if (Notifies(w))
        NotifyParent(control, LBN_SELCHANGE);
}

void ListBoxSelectionMoved(HWND control, int index) {
    // A click on the item, unless it is the selection already.
    Control* c = LiveControl(control, ControlKind::ListBox, nullptr);
    if (c != nullptr && index != c->selection)
        ListBoxClick(control, index);
}

void ListBoxDoubleClick(HWND control, int index) {
    Window* w = nullptr;
    Control* c = LiveControl(control, ControlKind::ListBox, &w);
    if (c == nullptr || !Workable(w) || index < 0 || index >= static_cast<int>(c->items.size()))
        return;
    if (c->selection != index) {
        // A double click on an unselected item first counts as a click, so LBN_SELCHANGE comes
        // before LBN_DBLCLK.
        ListBoxClick(control, index);
        w = nullptr;
        // The parent's procedure may have destroyed the list or changed its selection during that
        // click; the double click is then dropped.
        c = LiveControl(control, ControlKind::ListBox, &w);
        if (c == nullptr || c->selection != index)
            return;
    }
    if (Notifies(w))
        NotifyParent(control, LBN_DBLCLK);
}

}  // namespace zplatform
