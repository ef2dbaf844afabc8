// What the dialog tests share: a small resource table of their own, a
// dialog procedure that records what it is sent, and a fixture.
#ifndef ZENDRY_TESTS_DIALOGS_DIALOGTEST_H
#define ZENDRY_TESTS_DIALOGS_DIALOGTEST_H

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform.h"
#include "testing.h"
#include "windows.h"
#include "ztest.h"

namespace dialogtest {

// Control ids of the test dialog ("TestDialog").
enum : int16_t {
    kLabel = 300,       // static, left-aligned, first in template order, no tab stop
    kNarrowEdit = 100,  // no ES_AUTOHSCROLL: input stops at the field's width
    kWideEdit = 101,    // ES_AUTOHSCROLL
    kSortedList = 200,  // LBS_SORT | LBS_NOTIFY
    kPlainList = 201,   // neither
    kCentred = 301,
    kRight = 302,
    kOther = 400,  // a plain push button
};
// The directory dialog ("DirDialog"), laid out like the programs' open dialog.
enum : int16_t { kNameField = 2000, kDirText = 2010, kFileList = 2020 };

constexpr int16_t kNarrowEditUnits = 60;  // width of kNarrowEdit in dialog units

struct Event {
    WORD msg;
    WORD wParam;
    LONG lParam;
};

// WM_INITDIALOG and WM_COMMAND as the dialog procedure received them.
extern std::vector<Event> events;
// Replaces the procedure's answers when set; the default ends the dialog
// with 1 on IDOK and 0 on IDCANCEL.
extern std::function<BOOL(HWND, WORD, WORD, LONG)> behaviour;

BOOL FAR PASCAL TestDialogProc(HWND hDlg, WORD msg, WORD wParam, LONG lParam);

// The WM_COMMAND notifications sent for one control id, oldest first.
std::vector<Event> CommandsFrom(int16_t id);

extern const ResourceModule kTestModule;

class DialogTest : public ztest::PlatformTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Runs a dialog whose responder is `script`.
    int16_t Run(LPCSTR templateName, const std::function<void(HWND)>& script, HWND owner = 0);

    HANDLE instance = 0;
};

// A top-level window to own dialogs; its procedure counts WM_PAINT.
HWND MakeOwnerWindow(HANDLE instance);
extern int ownerPaints;
extern std::function<void()> onOwnerPaint;

}  // namespace dialogtest

#endif  // ZENDRY_TESTS_DIALOGS_DIALOGTEST_H
