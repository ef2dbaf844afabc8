/*
 * Feeds a test's queued actions to the dialogs a program opens and checks how a dialog shows its
 * directory. Install registers a callback that holds this object's address, so the object must
 * outlive its time as responder.
 */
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
            // The action leaves the queue before it runs, so a further dialog it leads to meets
            // the next one.
            DialogAction action = actions.front();
            actions.pop_front();
            action(hDlg);
        }
    });
}

DialogAction DialogAnswers::Type(const char* text) {
    // The action runs later, when the caller's text may be gone, so it keeps a copy.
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

::testing::AssertionResult ShowsDirectory(const std::string& line, const std::string& directory) {
    if (line == directory)
        return ::testing::AssertionSuccess();
    const std::string shortened = "...";
    const std::string end =
        line.compare(0, shortened.size(), shortened) == 0 ? line.substr(shortened.size()) : "";
    // For "...\PICS" the rest "\PICS" must end the directory's name and be shorter than it; a bare
    // "..." is refused.
    if (!end.empty() && end.size() < directory.size() &&
        directory.compare(directory.size() - end.size(), end.size(), end) == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the line '" << line << "' does not show '" << directory << "'";
}

}  // namespace ztest
