// The dialog manager: modal dialogs made from the programs' templates, their
// controls by id, and enabling windows.
#include "dialog.h"

#include <functional>

#include "surface.h"
#include "driver.h"
#include "responder.h"
#include "control.h"
#include "queue.h"
#include "resfind.h"

namespace zplatform {
namespace {

using Responder = std::function<void(HWND, const std::string&)>;

Responder& CurrentResponder() {
    static Responder responder;
    return responder;
}

// The dialog manager's part of a dialog's messages: what the procedure
// returned FALSE for.
LONG DefaultDialogMessage(Window* w, WORD msg, WORD wParam, LONG lParam) {
    switch (msg) {
        case WM_INITDIALOG:
        case WM_COMMAND:
            return 0;
        case WM_CLOSE:
            DialogEscape(w->hwnd);
            return 0;
        default:
            return DefWindowProc(w->hwnd, msg, wParam, lParam);
    }
}

LONG DialogHandler(Window* w, WORD msg, WORD wParam, LONG lParam) {
    Dialog* d = DialogOf(w);
    if (d == nullptr)
        return 0;
    HWND hDlg = w->hwnd;
    if (d->proc != nullptr) {
        BOOL handled = d->proc(hDlg, msg, wParam, lParam);
        if (handled)
            return handled;
    }
    // The procedure may have destroyed the dialog.
    w = WindowOf(hDlg);
    if (w == nullptr)
        return 0;
    return DefaultDialogMessage(w, msg, wParam, lParam);
}

void RegisterDialogClasses() {
    RegisterWindowHandler(kDialogClassName, DialogHandler);
    RegisterControlClasses();
}

std::string TemplateNameAsAsked(LPCSTR name) {
    if (IS_INTRESOURCE(name)) {
        std::string asked(1, '#');  // not "#" + ...: a false -Wrestrict in GCC 12
        asked += std::to_string(reinterpret_cast<uintptr_t>(name));
        return asked;
    }
    return name;
}

// The width of the frame drawn round a dialog without a caption.
int FrameWidth(DWORD style) {
    if ((style & WS_CAPTION) == WS_CAPTION)
        return 0;
    if (style & WS_DLGFRAME)
        return 3;
    if (style & WS_BORDER)
        return 1;
    return 0;
}

bool Workable(Window* w) {
    return w != nullptr && w->enabled;
}

// Takes the dialog and its controls out of the window table and their
// widgets off the screen.
void DestroyDialog(HWND hDlg) {
    Window* w = WindowOf(hDlg);
    if (Dialog* d = DialogOf(w)) {
        std::vector<HWND> controls = d->controls;
        d->modal = nullptr;
        DestroyWindow(hDlg);
        for (HWND c : controls) {
            if (WindowOf(c) != nullptr)
                DestroyWindow(c);
        }
    }
    Driver().destroyDialog(hDlg);
}

// Makes a dialog from its template, owned by hWndParent when that is a
// window: the dialog window and its controls, laid out in dialog units of
// the dialog font, with the host's widgets made but not shown. The modal
// record is the dialog's from now on. 0 when it cannot be made.
HWND CreateDialogFromTemplate(HANDLE hInstance, const DialogResource& res, HWND hWndParent,
                              FARPROC proc, ModalRecord& record) {
    RegisterDialogClasses();
    const HostDriver& driver = Driver();
    Window* owner = WindowOf(hWndParent);
    auto dialog = std::make_unique<Dialog>();
    dialog->proc = proc;
    const FontFigures figures = driver.fontFigures();
    dialog->baseX = std::max(1, figures.averageWidth);
    dialog->baseY = std::max(1, figures.Height());
    const int baseX = dialog->baseX;
    const int baseY = dialog->baseY;
    auto toX = [baseX](int units) { return units * baseX / 4; };
    auto toY = [baseY](int units) { return units * baseY / 8; };

    auto window = std::make_unique<Window>();
    window->className = kDialogClassName;
    window->style = res.style;
    window->parent = owner ? hWndParent : 0;
    window->hInstance = hInstance;
    window->text = res.caption ? res.caption : "";
    window->enabled = (res.style & WS_DISABLED) == 0;
    window->dialog = std::move(dialog);
    Window* dlg = window.get();
    HWND hDlg = AddWindow(std::move(window));
    if (hDlg == 0)
        return 0;
    dlg->hwnd = hDlg;
    DialogOf(dlg)->modal = &record;

    const int frame = FrameWidth(res.style);
    const bool captioned = (res.style & WS_CAPTION) == WS_CAPTION;
    const Rect place{toX(res.x), toY(res.y), toX(res.cx) + 2 * frame, toY(res.cy) + 2 * frame};
    if (driver.canMakeWidgets()) {
        // What the window system names it by: its caption, or for a dialog
        // without one the program's module name.
        const std::string name = captioned && !dlg->text.empty() ? dlg->text : ModuleNameOf(hDlg);
        driver.makeDialog(hDlg, owner ? hWndParent : 0, place, frame,
                          captioned ? dlg->text.c_str() : nullptr, name.c_str());
    }

    for (int i = 0; i < res.count && res.items != nullptr; ++i) {
        const DialogItemResource& item = res.items[i];
        HWND c = CreateControl(dlg, item, frame + toX(item.x), frame + toY(item.y), toX(item.cx),
                               toY(item.cy));
        if (c == 0) {
            DestroyDialog(hDlg);
            return 0;
        }
        DialogOf(dlg)->controls.push_back(c);
    }
    return hDlg;
}

// The first control with WS_TABSTOP, in template order; 0 for none.
HWND FirstTabStop(HWND hDlg) {
    for (HWND c : DialogOf(hDlg)->controls) {
        Window* cw = WindowOf(c);
        if (cw != nullptr && (cw->style & WS_TABSTOP) != 0)
            return c;
    }
    return 0;
}

// Runs a dialog made by CreateDialogFromTemplate until it ends: the owner
// disabled, WM_INITDIALOG, then the test responder when one `answered`,
// else the dialog shown and the modal loop; last the owner enabled again
// and the dialog destroyed. The dialog's result; 0 when the quit message
// ended a dialog that had not ended.
int16_t RunModalDialog(HWND hDlg, HWND hWndParent, LPCSTR lpTemplateName, bool answered,
                       ModalRecord& record) {
    const HWND firstTabStop = FirstTabStop(hDlg);
    Window* owner = WindowOf(hWndParent);
    const bool disableOwner = owner != nullptr && owner->enabled;
    if (disableOwner)
        EnableWindow(hWndParent, FALSE);

    LONG focus = CallWindow(WindowOf(hDlg), WM_INITDIALOG, firstTabStop, 0);
    if (focus != 0 && firstTabStop != 0 && WindowOf(firstTabStop) != nullptr)
        SetFocus(firstTabStop);

    bool quit = false;
    if (!record.ended && DialogOf(hDlg) != nullptr) {
        if (answered) {
            // A copy: the responder may replace itself.
            Responder responder = CurrentResponder();
            responder(hDlg, TemplateNameAsAsked(lpTemplateName));
            if (!record.ended && DialogOf(hDlg) != nullptr)
                DialogEscape(hDlg);
            if (!record.ended) {
                record.ended = true;
                record.result = IDCANCEL;
            }
        } else {
            if (Window* w = WindowOf(hDlg)) {
                w->visible = true;
                Driver().showDialog(hDlg);
                if (focus != 0 && firstTabStop != 0) {
                    if (Window* cw = WindowOf(firstTabStop))
                        Driver().focusControl(cw->hwnd);
                }
            }
            record.looping = true;
            // False when the quit message ended the loop; it stays waiting
            // for the program's own loop.
            quit = !RunModalLoop(
                [&record, hDlg] { return record.ended || DialogOf(hDlg) == nullptr; });
            record.looping = false;
        }
    }

    if (disableOwner && WindowOf(hWndParent) != nullptr) {
        EnableWindow(hWndParent, TRUE);
        SetFocus(hWndParent);
    }
    DestroyDialog(hDlg);
    // The quit message ends a dialog that has not ended as cancelled (0).
    if (quit && !record.ended)
        return 0;
    return record.ended ? record.result : 0;
}

}  // namespace

Dialog* DialogOf(Window* w) {
    return w ? dynamic_cast<Dialog*>(w->dialog.get()) : nullptr;
}

Dialog* DialogOf(HWND hwnd) {
    return DialogOf(WindowOf(hwnd));
}

Window* FindDialogItem(HWND hDlg, int16_t id) {
    Dialog* d = DialogOf(hDlg);
    if (d == nullptr)
        return nullptr;
    for (HWND c : d->controls) {
        Window* w = WindowOf(c);
        if (w != nullptr && w->id == id)
            return w;
    }
    return nullptr;
}

void DialogEnter(HWND hDlg) {
    Window* w = WindowOf(hDlg);
    Dialog* d = DialogOf(w);
    if (d == nullptr || !w->enabled)
        return;
    for (HWND c : d->controls) {
        Window* cw = WindowOf(c);
        if (IsDefaultButton(cw)) {
            ButtonClick(c);
            return;
        }
    }
    Window* ok = FindDialogItem(hDlg, IDOK);
    if (ok != nullptr && ControlOf(ok, ControlKind::Button) != nullptr) {
        ButtonClick(ok->hwnd);
        return;
    }
    CallWindow(w, WM_COMMAND, IDOK, 0);
}

void DialogEscape(HWND hDlg) {
    Window* w = WindowOf(hDlg);
    if (DialogOf(w) == nullptr || !w->enabled)
        return;
    Window* cancel = FindDialogItem(hDlg, IDCANCEL);
    if (cancel != nullptr && !cancel->enabled)
        return;
    CallWindow(w, WM_COMMAND, IDCANCEL, MAKELONG(cancel ? cancel->hwnd : 0, BN_CLICKED));
}

}  // namespace zplatform

using namespace zplatform;

int16_t FAR PASCAL DialogBox(HANDLE hInstance, LPCSTR lpTemplateName, HWND hWndParent,
                             FARPROC lpDialogFunc) {
    if (lpTemplateName == nullptr || lpDialogFunc == nullptr)
        return -1;
    const DialogResource* res = FindDialog(hInstance, lpTemplateName);
    if (res == nullptr)
        return -1;
    // Laying out and measuring text needs the host's fonts; the dialog is
    // shown on the host's widgets unless the test responder answers it.
    const HostDriver& driver = Driver();
    if (!driver.hasFonts())
        return -1;
    const bool answered = static_cast<bool>(CurrentResponder());
    if (!answered && !driver.canMakeWidgets())
        return -1;
    // Lives here, so it outlasts the dialog's window.
    ModalRecord record;
    HWND hDlg = CreateDialogFromTemplate(hInstance, *res, hWndParent, lpDialogFunc, record);
    if (hDlg == 0)
        return -1;
    return RunModalDialog(hDlg, hWndParent, lpTemplateName, answered, record);
}

void FAR PASCAL EndDialog(HWND hDlg, int16_t nResult) {
    Dialog* d = DialogOf(hDlg);
    if (d == nullptr || d->modal == nullptr)
        return;
    d->modal->ended = true;
    d->modal->result = nResult;
    // Wakes the modal loop, which may be waiting for a message.
    if (d->modal->looping)
        PostMessage(hDlg, WM_NULL, 0, 0);
}

HWND FAR PASCAL GetDlgItem(HWND hDlg, int16_t nIDDlgItem) {
    Window* w = FindDialogItem(hDlg, nIDDlgItem);
    return w ? w->hwnd : 0;
}

int16_t FAR PASCAL GetDlgItemText(HWND hDlg, int16_t nIDDlgItem, LPSTR lpString,
                                  int16_t nMaxCount) {
    if (lpString == nullptr || nMaxCount <= 0)
        return 0;
    lpString[0] = '\0';
    Window* w = FindDialogItem(hDlg, nIDDlgItem);
    if (w == nullptr)
        return 0;
    return static_cast<int16_t>(SendTextMessage(w->hwnd, WM_GETTEXT, static_cast<WORD>(nMaxCount),
                                                lpString, static_cast<size_t>(nMaxCount)));
}

void FAR PASCAL SetDlgItemText(HWND hDlg, int16_t nIDDlgItem, LPCSTR lpString) {
    Window* w = FindDialogItem(hDlg, nIDDlgItem);
    if (w == nullptr)
        return;
    SendTextMessage(w->hwnd, WM_SETTEXT, 0, lpString ? lpString : "");
}

LONG FAR PASCAL SendDlgItemMessage(HWND hDlg, int16_t nIDDlgItem, WORD wMsg, WORD wParam,
                                   LONG lParam) {
    Window* w = FindDialogItem(hDlg, nIDDlgItem);
    return w ? CallWindow(w, wMsg, wParam, lParam) : 0;
}

BOOL FAR PASCAL IsWindowEnabled(HWND hWnd) {
    Window* w = WindowOf(hWnd);
    return w != nullptr && w->enabled ? TRUE : FALSE;
}

// Nonzero when the window was disabled before.
BOOL FAR PASCAL EnableWindow(HWND hWnd, BOOL bEnable) {
    Window* w = WindowOf(hWnd);
    if (w == nullptr)
        return FALSE;
    const bool wasDisabled = !w->enabled;
    const bool enable = bEnable != 0;
    if (w->enabled != enable) {
        w->enabled = enable;
        Driver().showEnabled(w->hwnd, enable);
        CallWindow(w, WM_ENABLE, enable ? TRUE : FALSE, 0);
    }
    return wasDisabled ? TRUE : FALSE;
}

// ---- the test responder's dialog part ---------------------------------------------

namespace zplatform::testing {

void SetDialogResponder(std::function<void(HWND hDlg, const std::string& templateName)> responder) {
    CurrentResponder() = std::move(responder);
}

void ClickButton(HWND hDlg, int16_t id) {
    if (Window* w = FindDialogItem(hDlg, id))
        ButtonClick(w->hwnd);
}

void PressEnter(HWND hDlg) {
    DialogEnter(hDlg);
}

void PressEscape(HWND hDlg) {
    DialogEscape(hDlg);
}

void TypeText(HWND hDlg, int16_t id, const char* text) {
    if (Window* w = FindDialogItem(hDlg, id))
        TypeIntoEdit(w->hwnd, text ? text : "");
}

namespace {

// The index of the item with this text (exactly, else without regard to
// case); -1 when there is none or the list cannot be worked.
int ListItemIndex(HWND hDlg, int16_t id, const char* itemText, HWND* list) {
    Window* w = FindDialogItem(hDlg, id);
    Control* c = ControlOf(w, ControlKind::ListBox);
    if (c == nullptr || itemText == nullptr || !Workable(w))
        return -1;
    Window* dialog = WindowOf(hDlg);
    if (!Workable(dialog))
        return -1;
    *list = w->hwnd;
    for (size_t i = 0; i < c->items.size(); ++i) {
        if (c->items[i].text == itemText)
            return static_cast<int>(i);
    }
    for (size_t i = 0; i < c->items.size(); ++i) {
        if (lstrcmpi(c->items[i].text.c_str(), itemText) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

bool SelectListItem(HWND hDlg, int16_t id, const char* itemText) {
    HWND list = 0;
    int index = ListItemIndex(hDlg, id, itemText, &list);
    if (index < 0)
        return false;
    ListBoxClick(list, index);
    return true;
}

bool DoubleClickListItem(HWND hDlg, int16_t id, const char* itemText) {
    HWND list = 0;
    int index = ListItemIndex(hDlg, id, itemText, &list);
    if (index < 0)
        return false;
    ListBoxClick(list, index);
    ListBoxDoubleClick(list, index);
    return true;
}

std::vector<std::string> ListItems(HWND hDlg, int16_t id) {
    std::vector<std::string> texts;
    if (Control* c = ControlOf(FindDialogItem(hDlg, id), ControlKind::ListBox)) {
        for (const ListItem& item : c->items)
            texts.push_back(item.text);
    }
    return texts;
}

std::string ControlText(HWND hDlg, int16_t id) {
    Window* w = FindDialogItem(hDlg, id);
    return w ? w->text : std::string();
}

}  // namespace zplatform::testing
