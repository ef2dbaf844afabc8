// Answers the dialogs a program shows while a test drives it: each dialog
// is noted as it came up (template, name field, OK button) and then worked
// by the next action in the queue, as a person would.
#ifndef ZENDRY_TESTS_SUPPORT_DIALOGANSWERS_H
#define ZENDRY_TESTS_SUPPORT_DIALOGANSWERS_H

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "windows.h"

namespace ztest {

// A dialog as it came up.
struct DialogSeen {
    std::string templateName;  // as asked for ("FileOpen", "#500")
    std::string nameField;     // the text of control 2000, when there is one
    bool okEnabled = false;
};
using DialogAction = std::function<void(HWND hDlg)>;

class DialogAnswers {
  public:
    // Makes this the platform's dialog responder. A dialog met with no
    // action left is cancelled.
    void Install();

    // Actions for the name field (control 2000) and the buttons: type a
    // text and click OK; click OK; click Cancel.
    static DialogAction Type(const char* text);
    static DialogAction Accept();
    static DialogAction Cancel();

    std::vector<DialogSeen> dialogs;
    std::deque<DialogAction> actions;
};

// Whether the text of a dialog's directory line shows `directory`: the whole
// of it, or, when it is too long for its line, its end after "...".
::testing::AssertionResult ShowsDirectory(const std::string& line, const std::string& directory);

}  // namespace ztest

#endif  // ZENDRY_TESTS_SUPPORT_DIALOGANSWERS_H
