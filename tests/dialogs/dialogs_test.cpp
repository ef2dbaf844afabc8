// Dialogs and their controls worked through the test responder: templates,
// results, notifications, bounds and stale handles.
#include <QFontMetrics>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <string>

#include "dialogtest.h"
#include "host/qt.h"
#include "gdi/surface.h"
#include "user/control.h"
#include "user/dialog.h"
#include "user/window.h"

using namespace dialogtest;
namespace zt = zplatform::testing;

namespace {

// Adds the texts in the order given, one LB_ADDSTRING per text. They go through SendTextMessage
// because a list box refuses a text whose lParam did not come that way. The replies are dropped,
// so a test that depends on the items checks the count or the contents afterwards.
void AddItems(HWND list, const std::vector<const char*>& texts) {
    for (const char* t : texts)
        zplatform::SendTextMessage(list, LB_ADDSTRING, 0, t);
}

// Turns literals into std::string so that EXPECT_EQ compares characters; vectors of const char*
// would compare addresses. The parentheses of the call also keep the commas of the braced list
// from splitting the macro's arguments.
std::vector<std::string> Texts(std::initializer_list<const char*> texts) {
    return std::vector<std::string>(texts.begin(), texts.end());
}

}  // namespace

// The calls differ in what is wrong: an unknown name, a number without a template, no name, a
// foreign instance, no procedure, and a template with an unknown control class. A new reason for
// failure belongs here with its other arguments valid, so that the -1 has one possible cause.
TEST_F(DialogTest, DialogsThatCannotBeMadeGiveMinusOne) {
    bool asked = false;
    zt::SetDialogResponder([&](HWND, const std::string&) { asked = true; });
    EXPECT_EQ(DialogBox(instance, "NoSuchDialog", 0, TestDialogProc), -1);
    EXPECT_EQ(DialogBox(instance, MAKEINTRESOURCE(501), 0, TestDialogProc), -1);
    EXPECT_EQ(DialogBox(instance, nullptr, 0, TestDialogProc), -1);
    // The template name is a good one here, so the instance handle alone can make the call fail.
    EXPECT_EQ(DialogBox(static_cast<HANDLE>(instance + 977), "TestDialog", 0, TestDialogProc), -1);
    EXPECT_EQ(DialogBox(instance, "TestDialog", 0, nullptr), -1);
    // A control of a class no dialog knows.
    EXPECT_EQ(DialogBox(instance, "BadDialog", 0, TestDialogProc), -1);
    // Failure has to come before any dialog code runs: neither the responder nor the procedure may
    // have been called. For BadDialog this means that no WM_INITDIALOG reaches a dialog whose
    // controls cannot all be made.
    EXPECT_FALSE(asked);
    EXPECT_TRUE(events.empty());
}

TEST_F(DialogTest, ResultIsTheValueGivenToEndDialog) {
    std::vector<std::string> names;
    // The responder is installed directly, since the name it receives is part of what is tested.
    // It runs while DialogBox has not yet returned: the click sends WM_COMMAND to the procedure,
    // whose EndDialog call supplies the value DialogBox gives back.
    zt::SetDialogResponder([&](HWND hDlg, const std::string& name) {
        names.push_back(name);
        zt::ClickButton(hDlg, IDOK);
    });
    // 1234 differs from IDOK, so a DialogBox that returned the id of the clicked button would fail
    // the test.
    behaviour = [](HWND hDlg, WORD msg, WORD wParam, LONG) -> BOOL {
        if (msg == WM_COMMAND && wParam == IDOK) {
            EndDialog(hDlg, 1234);
            return TRUE;
        }
        return msg == WM_INITDIALOG;
    };
    // Template names match without regard to case; a number comes as "#n".
    EXPECT_EQ(DialogBox(instance, "testDIALOG", 0, TestDialogProc), 1234);
    EXPECT_EQ(DialogBox(instance, MAKEINTRESOURCE(500), 0, TestDialogProc), 1234);
    EXPECT_EQ(DialogBox(instance, "Captioned", 0, TestDialogProc), 1234);
    // The responder sees the name as the caller spelled it, "testDIALOG", and not as the template
    // spells it. The order of the names also shows that it ran once per dialog.
    EXPECT_EQ(names, Texts({"testDIALOG", "#500", "Captioned"}));
}

TEST_F(DialogTest, InitDialogNamesTheFirstTabStopBeforeTheResponderRuns) {
    HWND dialog = 0;
    HWND edit = 0;
    size_t eventsSeen = 0;
    Run("TestDialog", [&](HWND hDlg) {
        dialog = hDlg;
        edit = GetDlgItem(hDlg, kNarrowEdit);
        // Counted inside the responder, because after Run the list also holds the messages caused
        // by Enter and could no longer prove that WM_INITDIALOG came first.
        eventsSeen = events.size();
        zt::PressEnter(hDlg);
    });
    // These two are assertions that leave the test: events[0] must not be read from an empty list,
    // and a zero edit handle would make the comparison with wParam meaningless.
    ASSERT_NE(edit, 0);
    ASSERT_GE(eventsSeen, 1u);
    EXPECT_EQ(events[0].msg, WM_INITDIALOG);
    // The static before it in the template is no tab stop.
    EXPECT_EQ(events[0].wParam, edit);
    // Once the dialog is over, its handles are stale.
    EXPECT_FALSE(IsWindow(dialog));
    // The controls go with their dialog, and a lookup through the dead dialog handle gives 0
    // instead of the old control.
    EXPECT_FALSE(IsWindow(edit));
    EXPECT_EQ(GetDlgItem(dialog, kNarrowEdit), 0);
}

TEST_F(DialogTest, DialogLeftOpenByTheResponderIsCancelled) {
    // The procedure ends on IDCANCEL: Escape's value comes back.
    EXPECT_EQ(Run("TestDialog", [](HWND) {}), 0);
    // The responder pressed nothing, so this one command comes from the cancelling that follows
    // its return.
    ASSERT_EQ(CommandsFrom(IDCANCEL).size(), 1u);

    // A procedure that ignores Escape still does not hang the test.
    events.clear();
    // This procedure does not call EndDialog, so the dialog has to be closed without its help. The
    // result tells the two ways out apart: 0 above came from the procedure, IDCANCEL here from the
    // forced end. Escape is still offered to the procedure once.
    behaviour = [](HWND, WORD msg, WORD, LONG) -> BOOL { return msg == WM_INITDIALOG; };
    EXPECT_EQ(Run("TestDialog", [](HWND) {}), IDCANCEL);
    EXPECT_EQ(CommandsFrom(IDCANCEL).size(), 1u);
}

TEST_F(DialogTest, EditSendsChangeOnSetTextAndOnEveryTypedCharacter) {
    Run("TestDialog", [](HWND hDlg) {
        HWND edit = GetDlgItem(hDlg, kNarrowEdit);
        // Drops what opening the dialog recorded, so that the counts below start at zero.
        events.clear();
        SetDlgItemText(hDlg, kNarrowEdit, "abc");
        auto changes = CommandsFrom(kNarrowEdit);
        // Inside a responder a failed ASSERT leaves the lambda and not the whole test. The dialog
        // is then still open, and the cancelling of dialogs left open lets Run return.
        ASSERT_EQ(changes.size(), 1u);
        // WM_COMMAND carries the control's id in wParam and packs lParam: the control's handle in
        // the low word, the notification code in the high word.
        EXPECT_EQ(LOWORD(changes[0].lParam), edit);
        EXPECT_EQ(HIWORD(changes[0].lParam), EN_CHANGE);
        EXPECT_EQ(zt::ControlText(hDlg, kNarrowEdit), "abc");
        EXPECT_EQ(SendDlgItemMessage(hDlg, kNarrowEdit, WM_GETTEXTLENGTH, 0, 0), 3);
        EXPECT_EQ(SendMessage(edit, WM_GETTEXTLENGTH, 0, 0), 3);

        // A static changes its text without notifying.
        SetDlgItemText(hDlg, kLabel, "Other:");
        EXPECT_EQ(zt::ControlText(hDlg, kLabel), "Other:");
        EXPECT_TRUE(CommandsFrom(kLabel).empty());

        events.clear();
        zt::TypeText(hDlg, kWideEdit, "xyz");
        EXPECT_EQ(zt::ControlText(hDlg, kWideEdit), "xyz");
        // The events are not cleared again below, so the counts for this field add up: 3 for
        // "xyz", 4 after "q", 5 after the emptying.
        EXPECT_EQ(CommandsFrom(kWideEdit).size(), 3u);
        // Typing replaces the old text; emptying it is one change.
        zt::TypeText(hDlg, kWideEdit, "q");
        EXPECT_EQ(zt::ControlText(hDlg, kWideEdit), "q");
        // Going from "xyz" to "q" adds one change, not two: removing the old text is not reported
        // separately when new text follows.
        EXPECT_EQ(CommandsFrom(kWideEdit).size(), 4u);
        zt::TypeText(hDlg, kWideEdit, "");
        EXPECT_EQ(zt::ControlText(hDlg, kWideEdit), "");
        EXPECT_EQ(CommandsFrom(kWideEdit).size(), 5u);
        zt::TypeText(hDlg, kWideEdit, "");
        // The field was already empty, so there is nothing to change and the count stays at 5.
        EXPECT_EQ(CommandsFrom(kWideEdit).size(), 5u);
        zt::PressEscape(hDlg);
    });
}

TEST_F(DialogTest, TypingStopsAtTheFieldsWidthWithoutAutomaticScrolling) {
    Run("TestDialog", [](HWND hDlg) {
        // A wide and a narrow letter, both far too many for the field, so that the width of the
        // glyphs decides how many are taken.
        const std::string wide(200, 'W');
        const std::string narrow(200, 'i');
        events.clear();
        zt::TypeText(hDlg, kNarrowEdit, wide.c_str());
        const std::string ws = zt::ControlText(hDlg, kNarrowEdit);
        // The exact number of letters depends on the font, so the test asks for some but not all
        // 200, and the comparison checks that they are the beginning of what was typed.
        EXPECT_FALSE(ws.empty());
        EXPECT_LT(ws.size(), wide.size());
        EXPECT_EQ(wide.compare(0, ws.size(), ws), 0);
        // One change per character taken; typing stopped, not skipped.
        EXPECT_EQ(CommandsFrom(kNarrowEdit).size(), ws.size());
        // The limit is the width shown, not a count of characters.
        zt::TypeText(hDlg, kNarrowEdit, narrow.c_str());
        EXPECT_GT(zt::ControlText(hDlg, kNarrowEdit).size(), ws.size());
        // What the program sets is never cut.
        SetDlgItemText(hDlg, kNarrowEdit, wide.c_str());
        EXPECT_EQ(zt::ControlText(hDlg, kNarrowEdit), wide);

        // With ES_AUTOHSCROLL only the character limit counts.
        zt::TypeText(hDlg, kWideEdit, wide.c_str());
        EXPECT_EQ(zt::ControlText(hDlg, kWideEdit), wide);
        // The field still holds 200 letters when the limit is set, but typing replaces them. Of
        // the eight characters typed the first five are kept and "fgh" is dropped.
        SendDlgItemMessage(hDlg, kWideEdit, EM_LIMITTEXT, 5, 0);
        zt::TypeText(hDlg, kWideEdit, "abcdefgh");
        EXPECT_EQ(zt::ControlText(hDlg, kWideEdit), "abcde");
        zt::PressEscape(hDlg);
    });
}

// The count includes the closing zero while the result does not: a count of 6 gives "HELLO",
// result 5, and the zero as the sixth byte.
TEST_F(DialogTest, GetDlgItemTextNeverWritesPastTheCount) {
    Run("TestDialog", [](HWND hDlg) {
        SetDlgItemText(hDlg, kNarrowEdit, "HELLO WORLD");
        struct Case {
            int16_t count;
            int16_t result;
            const char* text;
        };
        // The cases sit on the edges: 1 leaves room for the zero alone, 12 is an exact fit for
        // eleven characters, and 100 shows that the result is the length of the text and not of
        // the room.
        for (const Case& c : {Case{6, 5, "HELLO"}, Case{1, 0, ""}, Case{12, 11, "HELLO WORLD"},
                              Case{100, 11, "HELLO WORLD"}}) {
            // Larger than the largest count, so that a write past the count lands in the buffer
            // and shows up as a missing 'X'.
            char buffer[128];
            std::memset(buffer, 'X', sizeof buffer);
            EXPECT_EQ(GetDlgItemText(hDlg, kNarrowEdit, buffer, c.count), c.result) << c.count;
            EXPECT_STREQ(buffer, c.text) << c.count;
            // Checked from the count onwards, not from the end of the text: bytes between the
            // closing zero and the count are left open.
            for (int i = c.count; i < static_cast<int>(sizeof buffer); ++i)
                ASSERT_EQ(buffer[i], 'X') << "count " << c.count << " wrote at " << i;
        }
        char buffer[8];
        std::memset(buffer, 'X', sizeof buffer);
        // With a count of zero or less there is no room even for the closing zero, so the buffer
        // must stay untouched.
        EXPECT_EQ(GetDlgItemText(hDlg, kNarrowEdit, buffer, 0), 0);
        EXPECT_EQ(GetDlgItemText(hDlg, kNarrowEdit, buffer, -3), 0);
        EXPECT_EQ(buffer[0], 'X');
        // A missing control is a different case from a missing count: the result is 0 too, but the
        // buffer has room and is made an empty string.
        EXPECT_EQ(GetDlgItemText(hDlg, 999, buffer, sizeof buffer), 0);
        EXPECT_EQ(buffer[0], '\0');

        // WM_GETTEXT is bounded by the buffer given with it as well as by wParam.
        HWND edit = GetDlgItem(hDlg, kNarrowEdit);
        std::memset(buffer, 'X', sizeof buffer);
        // wParam claims 100 bytes while the last argument gives 4, and the smaller one wins: "HEL"
        // and its zero fill bytes 0 to 3, and byte 4 keeps its 'X'.
        EXPECT_EQ(zplatform::SendTextMessage(edit, WM_GETTEXT, 100, buffer, 4), 3);
        EXPECT_STREQ(buffer, "HEL");
        EXPECT_EQ(buffer[4], 'X');
        // An lParam that names no text is refused, not followed.
        EXPECT_EQ(SendMessage(edit, WM_GETTEXT, 8, 0x1234), 0);
        EXPECT_EQ(SendMessage(edit, WM_SETTEXT, 0, 0x1234), FALSE);
        // The refused WM_SETTEXT must leave the old text in place.
        EXPECT_EQ(zt::ControlText(hDlg, kNarrowEdit), "HELLO WORLD");
        zt::PressEscape(hDlg);
    });
}

TEST_F(DialogTest, ListBoxKeepsSortedOrderAndAnswersItsMessages) {
    Run("TestDialog", [](HWND hDlg) {
        HWND sorted = GetDlgItem(hDlg, kSortedList);
        HWND plain = GetDlgItem(hDlg, kPlainList);
        events.clear();
        // "apple" is added before "Apple" but listed after it: sorting ignores case first, which
        // puts "Cherry" between "banana" and "pear", and case then settles the tie. The plain list
        // keeps the order of adding.
        AddItems(sorted, {"pear", "apple", "banana", "Apple", "Cherry"});
        AddItems(plain, {"pear", "apple", "banana"});
        EXPECT_EQ(zt::ListItems(hDlg, kSortedList),
                  Texts({"Apple", "apple", "banana", "Cherry", "pear"}));
        EXPECT_EQ(zt::ListItems(hDlg, kPlainList), Texts({"pear", "apple", "banana"}));

        EXPECT_EQ(SendMessage(sorted, LB_GETCOUNT, 0, 0), 5);
        // Adding items does not select one.
        EXPECT_EQ(SendMessage(sorted, LB_GETCURSEL, 0, 0), LB_ERR);
        // A start of -1 makes the search begin at item 0. The text is matched as a beginning and
        // without regard to case, so "CH" finds "Cherry" at 3.
        EXPECT_EQ(zplatform::SendTextMessage(sorted, LB_FINDSTRING, static_cast<WORD>(-1), "CH"),
                  3);
        // The search starts after the index given and wraps round.
        EXPECT_EQ(zplatform::SendTextMessage(sorted, LB_FINDSTRING, 3, "ch"), 3);
        // Starting after item 0 the search meets "apple" at 1 before it could wrap round to
        // "Apple" at 0.
        EXPECT_EQ(zplatform::SendTextMessage(sorted, LB_FINDSTRING, 0, "APPLE"), 1);
        EXPECT_EQ(zplatform::SendTextMessage(sorted, LB_FINDSTRING, static_cast<WORD>(-1), "zz"),
                  LB_ERR);
        // Searches like LB_FINDSTRING but also selects what it finds, which the next check relies
        // on.
        EXPECT_EQ(zplatform::SendTextMessage(sorted, LB_SELECTSTRING, static_cast<WORD>(-1), "BAN"),
                  2);
        EXPECT_EQ(SendMessage(sorted, LB_GETCURSEL, 0, 0), 2);
        EXPECT_EQ(SendMessage(sorted, LB_GETTEXTLEN, 2, 0), 6);
        char text[16];
        EXPECT_EQ(zplatform::SendTextMessage(sorted, LB_GETTEXT, 2, text, sizeof text), 6);
        EXPECT_STREQ(text, "banana");
        EXPECT_EQ(zplatform::SendTextMessage(sorted, LB_GETTEXT, 9, text, sizeof text), LB_ERR);
        EXPECT_EQ(SendMessage(sorted, LB_GETTEXTLEN, 9, 0), LB_ERR);

        // An item sorted in before the selection keeps the same item selected.
        zplatform::SendTextMessage(sorted, LB_ADDSTRING, 0, "aardvark");
        // "aardvark" goes in at the front and pushes "banana" from 2 to 3, so the selected index
        // has to move along with it.
        EXPECT_EQ(SendMessage(sorted, LB_GETCURSEL, 0, 0), 3);
        // Out of range: no selection.
        EXPECT_EQ(SendMessage(sorted, LB_SETCURSEL, 40, 0), LB_ERR);
        EXPECT_EQ(SendMessage(sorted, LB_GETCURSEL, 0, 0), LB_ERR);
        // A text that does not come through SendTextMessage is refused.
        EXPECT_EQ(SendMessage(sorted, LB_ADDSTRING, 0, 0x1234), LB_ERR);
        // Five items and "aardvark" make six; the refused text added nothing.
        EXPECT_EQ(SendMessage(sorted, LB_GETCOUNT, 0, 0), 6);

        SendMessage(sorted, LB_RESETCONTENT, 0, 0);
        EXPECT_EQ(SendMessage(sorted, LB_GETCOUNT, 0, 0), 0);
        EXPECT_TRUE(zt::ListItems(hDlg, kSortedList).empty());
        // None of these messages notifies the dialog.
        EXPECT_TRUE(CommandsFrom(kSortedList).empty());
        zt::PressEscape(hDlg);
    });
}

TEST_F(DialogTest, ListBoxNotifiesClicksAndDoubleClicks) {
    Run("TestDialog", [](HWND hDlg) {
        HWND sorted = GetDlgItem(hDlg, kSortedList);
        // Sorted, these become apple 0, banana 1 and pear 2, the indices the checks below use.
        AddItems(sorted, {"pear", "apple", "banana"});
        AddItems(GetDlgItem(hDlg, kPlainList), {"one", "two"});
        events.clear();

        ASSERT_TRUE(zt::SelectListItem(hDlg, kSortedList, "banana"));
        auto notes = CommandsFrom(kSortedList);
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(LOWORD(notes[0].lParam), sorted);
        EXPECT_EQ(HIWORD(notes[0].lParam), LBN_SELCHANGE);
        EXPECT_EQ(SendMessage(sorted, LB_GETCURSEL, 0, 0), 1);
        // A click on the selected item notifies again.
        ASSERT_TRUE(zt::SelectListItem(hDlg, kSortedList, "banana"));
        EXPECT_EQ(CommandsFrom(kSortedList).size(), 2u);

        events.clear();
        ASSERT_TRUE(zt::DoubleClickListItem(hDlg, kSortedList, "pear"));
        notes = CommandsFrom(kSortedList);
        // A double click is reported as a selection first and a double click second, so a
        // procedure acting on LBN_DBLCLK can already read the new selection.
        ASSERT_EQ(notes.size(), 2u);
        EXPECT_EQ(HIWORD(notes[0].lParam), LBN_SELCHANGE);
        EXPECT_EQ(HIWORD(notes[1].lParam), LBN_DBLCLK);
        EXPECT_EQ(SendMessage(sorted, LB_GETCURSEL, 0, 0), 2);

        // Setting the selection by message notifies nothing.
        events.clear();
        SendMessage(sorted, LB_SETCURSEL, 0, 0);
        EXPECT_TRUE(CommandsFrom(kSortedList).empty());

        // Without LBS_NOTIFY the selection moves silently.
        ASSERT_TRUE(zt::SelectListItem(hDlg, kPlainList, "two"));
        EXPECT_EQ(SendDlgItemMessage(hDlg, kPlainList, LB_GETCURSEL, 0, 0), 1);
        EXPECT_TRUE(CommandsFrom(kPlainList).empty());

        // The helper reports failure when no item has the text, and also when the list is
        // disabled, even though "apple" is there.
        EXPECT_FALSE(zt::SelectListItem(hDlg, kSortedList, "missing"));
        EnableWindow(sorted, FALSE);
        EXPECT_FALSE(zt::SelectListItem(hDlg, kSortedList, "apple"));
        EXPECT_FALSE(zt::DoubleClickListItem(hDlg, kSortedList, "apple"));
        // Nothing was cleared since the LB_SETCURSEL above, so this covers the missing item and
        // the disabled list as well.
        EXPECT_TRUE(CommandsFrom(kSortedList).empty());
        zt::PressEscape(hDlg);
    });
}

// The keys move the selection and the list scrolls so that it stays in
// view: the arrows by one item, Page Up and Down by a view, Home and End to
// the ends, a letter to the next item that starts with it.
TEST_F(DialogTest, ListBoxKeysMoveTheSelectionAndKeepItInView) {
    Run("TestDialog", [](HWND hDlg) {
        HWND list = GetDlgItem(hDlg, kSortedList);
        std::vector<std::string> names;
        // Three-digit numbers keep the sorted order equal to the order of adding: item100 to
        // item129 take indices 0 to 29 and "zeta" comes last at 30.
        for (int i = 0; i < 30; ++i)
            names.push_back("item" + std::to_string(100 + i));
        names.push_back("zeta");
        for (const std::string& n : names)
            zplatform::SendTextMessage(list, LB_ADDSTRING, 0, n.c_str());
        zplatform::Window* w = zplatform::WindowOf(list);
        zplatform::Control* c = zplatform::ControlOf(w);
        ASSERT_NE(c, nullptr);
        // How many rows fit depends on the font, so the expected values are computed from the
        // count instead of being written out.
        const int rows = zplatform::ListBoxVisibleRows(w);
        ASSERT_GT(rows, 2);
        // With fewer than 20 rows, item 20 lies outside the first view, so the LB_SETCURSEL at the
        // end really has to scroll.
        ASSERT_LT(rows, 20);
        const int last = static_cast<int>(names.size()) - 1;
        // A page is one item less than the view, which keeps one item in common between two
        // neighbouring pages.
        const int page = rows - 1;
        // The steps build on each other, so their order matters. With 5 rows, page is 4 and last
        // is 30: End selects 30 with 26 on top; after Home, two Page Downs select 4 and then 8,
        // with 0 and 4 on top; Up gives 7 without scrolling; Page Up gives 3 and scrolls it to the
        // top. 'I' pressed on "zeta" wraps round to item 0.
        const struct {
            WORD key;
            int selection;
            int top;
        } steps[] = {
            {VK_DOWN, 0, 0},  // nothing selected: the first item
            {VK_END, last, last - rows + 1},
            {VK_HOME, 0, 0},
            {VK_NEXT, page, 0},
            {VK_NEXT, 2 * page, 2 * page - rows + 1},
            {VK_UP, 2 * page - 1, 2 * page - rows + 1},
            {VK_PRIOR, page - 1, page - 1},
            {VK_RIGHT, page, page - 1},
            {VK_LEFT, page - 1, page - 1},
            {'Z', last, last - rows + 1},
            {'I', 0, 0},
            {'I', 1, 0},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.key);
            events.clear();
            zt::PressKey(list, step.key);
            EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), step.selection);
            EXPECT_EQ(c->topIndex, step.top);
            // Every step in the table changes the selection, so exactly one notification is due,
            // scrolled or not.
            ASSERT_EQ(CommandsFrom(kSortedList).size(), 1u);
            EXPECT_EQ(HIWORD(CommandsFrom(kSortedList)[0].lParam), LBN_SELCHANGE);
        }
        // At an end the key moves nothing and says nothing.
        zt::PressKey(list, VK_HOME);
        // The Home before this may still move the selection, since the table ends on item 1; its
        // notification is not part of the check.
        events.clear();
        zt::PressKey(list, VK_HOME);
        zt::PressKey(list, VK_UP);
        EXPECT_EQ(CommandsFrom(kSortedList).size(), 0u);
        // The selection set by message is brought into view too.
        SendMessage(list, LB_SETCURSEL, 20, 0);
        // The list stands at its top, so item 20 is scrolled in as the lowest row: with 5 rows,
        // item 16 comes on top.
        EXPECT_EQ(c->topIndex, 20 - rows + 1);
        zt::PressEscape(hDlg);
    });
}

// A static draws inside its own rectangle: a text wider than the control
// is broken between words, and a line that would not fit whole below the
// first is not drawn; a right-aligned text shows its end.
TEST_F(DialogTest, StaticTextStaysInsideItsRectangle) {
    const char* path = "C:\\home\\some user\\pictures\\of a long directory";
    const QFontMetrics fm(zplatform::DialogFont());
    // Where the ink of a static's widget is: its lowest row and its first
    // and last columns.
    auto inkOf = [](HWND hDlg, int16_t id, int* lowest, int* left, int* right, int* height) {
        zplatform::Window* w = zplatform::WindowOf(GetDlgItem(hDlg, id));
        ASSERT_TRUE(w != nullptr && zplatform::QtWidget(w->hwnd) != nullptr);
        const QImage shot = zplatform::QtWidget(w->hwnd)->grab().toImage();
        *height = shot.height();
        *lowest = *right = -1;
        *left = shot.width();
        // The bottom left pixel stands for the background, which holds as long as no ink reaches
        // that corner.
        const QRgb background = shot.pixel(0, shot.height() - 1);
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                // Any difference from the background counts as ink, soft glyph edges included. An
                // empty picture leaves lowest and right at -1, which the checks for 0 or more
                // catch.
                if (shot.pixel(x, y) != background) {
                    *lowest = std::max(*lowest, y);
                    *left = std::min(*left, x);
                    *right = std::max(*right, x);
                }
            }
        }
    };
    // Filled in while the dialog is open, because the widgets can be grabbed only then, and
    // checked after Run.
    int lowest, left, right, height;
    Run("DirDialog", [&](HWND hDlg) {
        SetDlgItemText(hDlg, kDirText, path);  // left-aligned, a line and a half high
        inkOf(hDlg, kDirText, &lowest, &left, &right, &height);
        zt::PressEscape(hDlg);
    });
    // Guards the test itself: in a lower control a second line would have no room to show, and the
    // check on the lowest ink would prove little.
    ASSERT_GT(height, fm.height() + fm.height() / 3);  // room for part of a second line
    EXPECT_GE(lowest, 0);
    // Rows count from 0, so ink belonging to the first line ends below fm.height().
    EXPECT_LT(lowest, fm.height());
    EXPECT_LE(left, 2);
    Run("TestDialog", [&](HWND hDlg) {
        SetDlgItemText(hDlg, kRight, path);
        inkOf(hDlg, kRight, &lowest, &left, &right, &height);
        zt::PressEscape(hDlg);
    });
    EXPECT_GE(lowest, 0);
    EXPECT_LT(lowest, fm.height());
    EXPECT_GE(right, 0);
}

TEST_F(DialogTest, EnterTakesTheDefaultButtonEscapeIsCancelDisabledButtonsStaySilent) {
    // Claims every command but does not end the dialog, so Enter and Escape can be pressed in turn
    // on the same open dialog.
    behaviour = [](HWND, WORD msg, WORD, LONG) -> BOOL {
        return msg == WM_INITDIALOG || msg == WM_COMMAND;
    };
    Run("TestDialog", [](HWND hDlg) {
        events.clear();
        zt::PressEnter(hDlg);
        auto ok = CommandsFrom(IDOK);
        ASSERT_EQ(ok.size(), 1u);
        // The key gives the same message as a click on the button: its handle in the low word and
        // BN_CLICKED in the high word.
        EXPECT_EQ(ok[0].lParam, MAKELONG(GetDlgItem(hDlg, IDOK), BN_CLICKED));

        zt::PressEscape(hDlg);
        auto cancel = CommandsFrom(IDCANCEL);
        ASSERT_EQ(cancel.size(), 1u);
        EXPECT_EQ(cancel[0].lParam, MAKELONG(GetDlgItem(hDlg, IDCANCEL), BN_CLICKED));

        zt::ClickButton(hDlg, kOther);
        EXPECT_EQ(CommandsFrom(kOther).size(), 1u);

        HWND other = GetDlgItem(hDlg, kOther);
        // EnableWindow returns whether the window was disabled before the call, not whether the
        // call worked.
        EXPECT_FALSE(EnableWindow(other, FALSE));  // it was enabled
        EXPECT_FALSE(IsWindowEnabled(other));
        EXPECT_TRUE(EnableWindow(other, FALSE));  // it was disabled
        zt::ClickButton(hDlg, kOther);
        // Still the one command from before: the click on the disabled button sent nothing.
        EXPECT_EQ(CommandsFrom(kOther).size(), 1u);
        EXPECT_TRUE(EnableWindow(other, TRUE));
        EXPECT_TRUE(IsWindowEnabled(other));
        zt::ClickButton(hDlg, kOther);
        EXPECT_EQ(CommandsFrom(kOther).size(), 2u);

        // Enter does nothing while the default button is disabled.
        EnableWindow(GetDlgItem(hDlg, IDOK), FALSE);
        zt::PressEnter(hDlg);
        zt::ClickButton(hDlg, IDOK);
        // The one command is from the first Enter; neither the key nor the click got through the
        // disabled button.
        EXPECT_EQ(CommandsFrom(IDOK).size(), 1u);
        // With this procedure no button closes the dialog, so the responder ends it itself.
        EndDialog(hDlg, 5);
    });
}

TEST_F(DialogTest, StaleAndWrongHandlesFail) {
    // Not zero, so it has to fail in the lookup of the window and not in a test for a null handle.
    const HWND stale = 0xFFF3;
    char buffer[16] = "KEEP";
    EXPECT_FALSE(IsWindowEnabled(0));
    EXPECT_FALSE(IsWindowEnabled(stale));
    EXPECT_FALSE(EnableWindow(stale, TRUE));
    EXPECT_EQ(GetDlgItem(stale, IDOK), 0);
    EXPECT_EQ(GetDlgItemText(stale, IDOK, buffer, sizeof buffer), 0);
    // A failed GetDlgItemText empties the buffer, so "KEEP" is gone. The two directory calls below
    // differ: they fail and leave their text alone.
    EXPECT_STREQ(buffer, "");
    // This call and EndDialog below return nothing to check; the test is that they come back
    // without harm.
    SetDlgItemText(stale, IDOK, "x");
    EXPECT_EQ(SendDlgItemMessage(stale, IDOK, WM_GETTEXTLENGTH, 0, 0), 0);
    EndDialog(stale, 1);
    std::strcpy(buffer, "*.CUT");
    EXPECT_EQ(DlgDirList(stale, buffer, kFileList, kDirText, DDL_DRIVES), 0);
    EXPECT_FALSE(DlgDirSelect(stale, buffer, kFileList));
    EXPECT_STREQ(buffer, "*.CUT");
    // The responder's own helpers have to bear a dead handle too, since a responder may go on
    // after its dialog has ended.
    zt::ClickButton(stale, IDOK);
    zt::PressEnter(stale);
    zt::PressEscape(stale);
    zt::TypeText(stale, kNarrowEdit, "x");
    EXPECT_FALSE(zt::SelectListItem(stale, kSortedList, "x"));
    EXPECT_FALSE(zt::DoubleClickListItem(stale, kSortedList, "x"));
    EXPECT_TRUE(zt::ListItems(stale, kSortedList).empty());
    EXPECT_EQ(zt::ControlText(stale, kLabel), "");

    Run("TestDialog", [](HWND hDlg) {
        // A control is not a dialog; a list box is not an edit field.
        HWND edit = GetDlgItem(hDlg, kNarrowEdit);
        EXPECT_EQ(GetDlgItem(edit, kNarrowEdit), 0);
        zt::TypeText(hDlg, kSortedList, "abc");
        EXPECT_TRUE(zt::ListItems(hDlg, kSortedList).empty());
        // The text of the edit field is empty here, so an empty string shows that the kind of
        // control is checked and not just the text.
        EXPECT_FALSE(zt::SelectListItem(hDlg, kNarrowEdit, ""));
        char text[16] = "KEEP";
        EXPECT_FALSE(DlgDirSelect(hDlg, text, kNarrowEdit));
        EXPECT_STREQ(text, "KEEP");
        EXPECT_FALSE(DlgDirSelect(hDlg, nullptr, kSortedList));
        zt::PressEscape(hDlg);
    });
}

TEST_F(DialogTest, OwnerIsDisabledWhileTheDialogRuns) {
    HWND owner = MakeOwnerWindow(instance);
    ASSERT_NE(owner, 0);
    zplatform::Window* w = zplatform::WindowOf(owner);
    ASSERT_NE(w, nullptr);
    // Both flags start as true, so the checks after Run fail if the responder did not run at all.
    bool enabledDuring = true;
    bool widgetEnabledDuring = true;
    Run(
        "TestDialog",
        [&](HWND hDlg) {
            enabledDuring = IsWindowEnabled(owner);
            // An owner without a widget counts as enabled, which makes the check below fail
            // instead of passing with nothing tested.
            widgetEnabledDuring = zplatform::QtWidget(w->hwnd) == nullptr ||
                                  zplatform::QtWidget(w->hwnd)->isEnabled();
            zt::PressEnter(hDlg);
        },
        owner);
    EXPECT_FALSE(enabledDuring);
    EXPECT_FALSE(widgetEnabledDuring);
    EXPECT_TRUE(IsWindowEnabled(owner));
    if (zplatform::QtWidget(w->hwnd) != nullptr) {
        EXPECT_TRUE(zplatform::QtWidget(w->hwnd)->isEnabled());
    }

    // An owner that was disabled before stays disabled.
    EnableWindow(owner, FALSE);
    Run(
        "TestDialog", [](HWND hDlg) { zt::PressEnter(hDlg); }, owner);
    // The end of a dialog must put back the state the owner had before and not simply enable it.
    EXPECT_FALSE(IsWindowEnabled(owner));
}

// A horizontal dialog unit is a quarter of the font's average character width and a vertical one
// an eighth of its height. Multiplying comes before the whole-number division: 12 units at a
// height of 15 give 180 / 8 = 22, while 12 / 8 first would give 15.
TEST_F(DialogTest, ControlsArePlacedInDialogUnitsOfTheDialogFont) {
    Run("TestDialog", [](HWND hDlg) {
        QFontMetrics metrics(zplatform::SystemFont());
        const int baseX = metrics.averageCharWidth();
        const int baseY = metrics.height();
        zplatform::Window* edit = zplatform::WindowOf(GetDlgItem(hDlg, kNarrowEdit));
        zplatform::Window* list = zplatform::WindowOf(GetDlgItem(hDlg, kSortedList));
        ASSERT_NE(edit, nullptr);
        ASSERT_NE(list, nullptr);
        ASSERT_NE(zplatform::QtWidget(edit->hwnd), nullptr);
        ASSERT_NE(zplatform::QtWidget(list->hwnd), nullptr);
        const QRect e = zplatform::QtWidget(edit->hwnd)->geometry();
        const QRect l = zplatform::QtWidget(list->hwnd)->geometry();
        EXPECT_EQ(e.width(), kNarrowEditUnits * baseX / 4);
        EXPECT_EQ(e.height(), 12 * baseY / 8);
        // Comparing the distance between two controls, at 70 and 4 units, cancels any offset that
        // both share inside the dialog.
        EXPECT_EQ(l.x() - e.x(), 70 * baseX / 4 - 4 * baseX / 4);
        EXPECT_EQ(l.height(), 58 * baseY / 8);
        zt::PressEscape(hDlg);
    });
}
