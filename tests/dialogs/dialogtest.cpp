// The dialog tests' resources, recording procedure and fixture.
#include "dialogtest.h"

namespace dialogtest {

// TestDialogProc appends here before it works out an answer, so a message is recorded even when
// behaviour then returns FALSE. A test may clear it midway to count only what follows.
std::vector<Event> events;
std::function<BOOL(HWND, WORD, WORD, LONG)> behaviour;
int ownerPaints = 0;
std::function<void()> onOwnerPaint;

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// The last four numbers of a row are left, top, width and height in dialog units, so the narrow
// edit runs from 4 to 4 + 60 = 64.
const DialogItemResource kTestItems[] = {
    {"STATIC", "Label:", kLabel, kChild | SS_LEFT, 4, 4, 40, 10},
    {"EDIT", "", kNarrowEdit, kChild | WS_BORDER | WS_TABSTOP | ES_LEFT, 4, 16, kNarrowEditUnits,
     12},
    {"EDIT", "", kWideEdit, kChild | WS_BORDER | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, 4, 32, 60,
     12},
    {"LISTBOX", "", kSortedList,
     kChild | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_SORT, 70, 4, 60, 58},
    {"LISTBOX", "", kPlainList, kChild | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 70, 66, 60, 30},
    {"STATIC", "Centre", kCentred, kChild | SS_CENTER, 4, 50, 60, 10},
    {"STATIC", "Right", kRight, kChild | SS_RIGHT, 4, 62, 60, 10},
    {"BUTTON", "OK", IDOK, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 140, 4, 40, 14},
    {"BUTTON", "Cancel", IDCANCEL, kChild | WS_TABSTOP | BS_PUSHBUTTON, 140, 22, 40, 14},
    {"BUTTON", "Other", kOther, kChild | WS_TABSTOP | BS_PUSHBUTTON, 140, 40, 40, 14},
};

// Two templates share these items, the one known by the number 500 and "Captioned", so a change
// here alters both.
const DialogItemResource kAboutItems[] = {
    {"STATIC", "A test program", -1, kChild | SS_CENTER, 0, 5, 100, 10},
    {"BUTTON", "Ok", IDOK, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 34, 20, 32, 14},
};

const DialogItemResource kBadItems[] = {
    {"STATIC", "fine", -1, kChild | SS_LEFT, 0, 0, 40, 10},
    {"SCROLLBAR", "", 10, kChild, 0, 12, 40, 10},
};

const DialogItemResource kDirItems[] = {
    {"EDIT", "", kNameField, kChild | WS_GROUP | WS_BORDER | WS_TABSTOP | ES_LEFT, 46, 2, 100, 12},
    {"LISTBOX", "", kFileList,
     kChild | WS_GROUP | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_SORT, 4, 20, 70,
     58},
    {"BUTTON", "Open", IDOK, kChild | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, 87, 40, 50, 14},
    {"BUTTON", "Cancel", IDCANCEL, kChild | WS_GROUP | WS_TABSTOP | BS_PUSHBUTTON, 87, 58, 50, 14},
    {"STATIC", "", kDirText, kChild | WS_GROUP | SS_LEFT, 78, 20, 60, 12},
    {"STATIC", "Filename:", -1, kChild | WS_GROUP | SS_RIGHT, 2, 3, 40, 12},
};

// A template is known either by name, with 0 as its number, or by number, with a null name. Only
// "Captioned" has both WS_CAPTION and a caption text.
const DialogResource kDialogs[] = {
    {"TestDialog", 0, WS_POPUP | WS_VISIBLE | WS_DLGFRAME, 10, 10, 190, 100, nullptr, kTestItems,
     Count(kTestItems)},
    {nullptr, 500, WS_POPUP | WS_DLGFRAME, 22, 18, 100, 40, nullptr, kAboutItems,
     Count(kAboutItems)},
    {"Captioned", 0, WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 10, 100, 40, "A caption", kAboutItems,
     Count(kAboutItems)},
    {"BadDialog", 0, WS_POPUP | WS_DLGFRAME, 0, 0, 60, 30, nullptr, kBadItems, Count(kBadItems)},
    {"DirDialog", 0, WS_POPUP | WS_VISIBLE | WS_DLGFRAME, 10, 10, 150, 86, nullptr, kDirItems,
     Count(kDirItems)},
};

const ExportResource kExports[] = {{"TESTDIALOGPROC", 1}};

LONG FAR PASCAL OwnerProc(HWND hwnd, WORD msg, WORD wParam, LONG lParam) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        // BeginPaint validates the update region even though nothing is drawn. Without the pair
        // the window would stay invalid and WM_PAINT would keep coming.
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        ++ownerPaints;
        // Calling an empty std::function throws, hence the test. The hook runs after EndPaint, so
        // it may invalidate or post without disturbing this paint.
        if (onOwnerPaint)
            onOwnerPaint();
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

const ResourceModule kTestModule = {
    {"DLGTEST", "Dialog tests", "Dialog tests need a display.\n", 2048, 8192, kExports,
     Count(kExports)},
    nullptr,
    0,
    nullptr,
    0,
    nullptr,
    0,
    kDialogs,
    Count(kDialogs),
    nullptr,
    0,
};

BOOL FAR PASCAL TestDialogProc(HWND hDlg, WORD msg, WORD wParam, LONG lParam) {
    // Other messages still reach behaviour but leave no record, so private messages a test posts
    // do not upset its counts.
    if (msg == WM_INITDIALOG || msg == WM_COMMAND)
        events.push_back({msg, wParam, lParam});
    if (behaviour)
        return behaviour(hDlg, msg, wParam, lParam);
    switch (msg) {
        case WM_INITDIALOG:
            return TRUE;
        case WM_COMMAND:
            if (wParam == IDOK || wParam == IDCANCEL) {
                // The second argument becomes the return value of the DialogBox call that is
                // running the dialog.
                EndDialog(hDlg, wParam == IDOK ? 1 : 0);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

// The result is a copy, so it stays valid after events is cleared.
std::vector<Event> CommandsFrom(int16_t id) {
    std::vector<Event> out;
    for (const Event& e : events) {
        // The cast matters for negative ids: -1 becomes 65535, which is what a WORD holds. Uncast,
        // both sides would be promoted to int and -1 would never match.
        if (e.msg == WM_COMMAND && e.wParam == static_cast<WORD>(id))
            out.push_back(e);
    }
    return out;
}

void DialogTest::SetUp() {
    ztest::PlatformTest::SetUp();
    instance = zplatform::RegisterModule(&kTestModule);
    // A fatal failure here makes GoogleTest skip the test body, but TearDown still runs.
    ASSERT_NE(instance, 0);
    events.clear();
    behaviour = nullptr;
    ownerPaints = 0;
    onOwnerPaint = nullptr;
}

// The hooks may hold lambdas that refer to locals of the finished test. They are dropped before
// the base class tears down, so nothing it sends can call them.
void DialogTest::TearDown() {
    behaviour = nullptr;
    onOwnerPaint = nullptr;
    ztest::PlatformTest::TearDown();
}

int16_t DialogTest::Run(LPCSTR templateName, const std::function<void(HWND)>& script, HWND owner) {
    zplatform::testing::SetDialogResponder(
        [script](HWND hDlg, const std::string&) { script(hDlg); });
    // DialogBox returns only once the dialog has ended, so the responder is in place for just this
    // one dialog. Clearing it afterwards lets a later DialogBox run without the script.
    int16_t result = DialogBox(instance, templateName, owner, TestDialogProc);
    zplatform::testing::SetDialogResponder(nullptr);
    return result;
}

HWND MakeOwnerWindow(HANDLE instance) {
    static const char kClass[] = "DlgTestOwner";
    WNDCLASS wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = OwnerProc;
    wc.hInstance = instance;
    wc.lpszClassName = kClass;
    RegisterClass(&wc);
    HWND hwnd = CreateWindow(kClass, "Owner", WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, 0, 0, 0,
                             0, 0, instance, nullptr);
    if (hwnd != 0) {
        ShowWindow(hwnd, SW_SHOWNORMAL);
        // UpdateWindow paints at once if anything is invalid, so ownerPaints may already be above
        // zero when the caller gets the handle.
        UpdateWindow(hwnd);
    }
    return hwnd;
}

}  // namespace dialogtest
