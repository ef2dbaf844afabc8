#include "dialoganswers.h"

#include "testing.h"

namespace ztest {

namespace zt = zplatform::testing;

namespace {
constexpr int16_t kNameField = 2000;
}

void DialogAnswers::Install() {
    zt::SetDialogResponder([this](HWND hDlg, const std::string& name) {
        DialogSeen seen;
        seen.templateName = name;
        HWND hOk = GetDlgItem(hDlg, IDOK);
        seen.okEnabled = hOk != 0 && IsWindowEnabled(hOk);
        if (GetDlgItem(hDlg, kNameField) != 0)
            seen.nameField = zt::ControlText(hDlg, kNameField);
        dialogs.push_back(seen);
        if (!actions.empty()) {
            DialogAction action = actions.front();
            actions.pop_front();
            action(hDlg);
        }
    });
}

DialogAction DialogAnswers::Type(const char* text) {
    std::string t = text;
    return [t](HWND hDlg) {
        zt::TypeText(hDlg, kNameField, t.c_str());
        zt::ClickButton(hDlg, IDOK);
    };
}

DialogAction DialogAnswers::Accept() {
    return [](HWND hDlg) { zt::ClickButton(hDlg, IDOK); };
}

DialogAction DialogAnswers::Cancel() {
    return [](HWND hDlg) { zt::ClickButton(hDlg, IDCANCEL); };
}

}  // namespace ztest
