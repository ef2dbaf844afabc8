// Edit fields: their messages, and the text a person types into them.
#include "control.h"

#include "driver.h"

namespace zplatform {

LONG EditHandler(Window* w, WORD msg, WORD wParam, LONG lParam) {
    Control* c = ControlOf(w, ControlKind::Edit);
    if (c == nullptr)
        return 0;
    LONG result = 0;
    if (HandleTextMessage(w, msg, wParam, lParam, &result))
        return result;
    if (msg == EM_LIMITTEXT) {
        // A zero wParam restores the default limit instead of forbidding all text.
        c->limit = wParam == 0 ? kDefaultEditLimit : wParam;
        return 0;
    }
    return DefWindowProc(w->hwnd, msg, wParam, lParam);
}

bool EditTextFits(Window* w, const std::string& text) {
    Control* c = ControlOf(w, ControlKind::Edit);
    if (c == nullptr)
        return false;
    if (static_cast<int>(text.size()) > c->limit)
        return false;
    if (HasStyle(w, ES_AUTOHSCROLL))
        return true;
    // Without ES_AUTOHSCROLL the text must also fit between the left and right insets: with an
    // inset of 3, a field 100 pixels wide takes 94 pixels of text.
    const int advance = Driver().textWidth(text.data(), static_cast<int>(text.size()));
    return advance <= c->width - 2 * kEditTextInset;
}

bool EditTakesText(HWND control, const std::string& text) {
    Window* w = nullptr;
    if (LiveControl(control, ControlKind::Edit, &w) == nullptr)
        return false;
    // Text that does not fit is still taken when it is shorter than what the field holds, so an
    // overlong text can be deleted down: with a limit of 5 and 8 characters held, 7 pass but
    // another 8 do not.
    return EditTextFits(w, text) || text.size() < w->text.size();
}

void EditTextEdited(HWND control, const std::string& text) {
    Window* w = nullptr;
    if (LiveControl(control, ControlKind::Edit, &w) == nullptr)
        return;
    if (w->text == text)
        return;
    // Stored before the notification, so a parent that reads the field on EN_CHANGE gets the new
    // text.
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
            Driver().showControlText(w->hwnd, w->text);
            NotifyParent(control, EN_CHANGE);
        }
        return;
    }
    for (size_t n = 1; n <= text.size(); ++n) {
        // The procedure may have changed or destroyed the field meanwhile.
        w = nullptr;
        if (LiveControl(control, ControlKind::Edit, &w) == nullptr)
            return;
        // The first character replaces the old text; later ones append to what the field holds
        // now, including a change the procedure made on the previous EN_CHANGE.
        std::string typed = n == 1 ? text.substr(0, 1) : w->text + text[n - 1];
        // Typing stops at the first character that does not fit; those already typed stay.
        if (!EditTextFits(w, typed))
            return;
        w->text = std::move(typed);
        Driver().showControlText(w->hwnd, w->text);
        NotifyParent(control, EN_CHANGE);
    }
}

}  // namespace zplatform
