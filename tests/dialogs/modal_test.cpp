// Dialogs shown for real (no responder) under the offscreen platform: the
// modal loop keeps other windows painting, and the Qt widgets drive the
// same control state as the responder does.
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <string>

#include "dialogtest.h"
#include "host/qt.h"
#include "user/control.h"
#include "user/window.h"

using namespace dialogtest;
namespace zt = zplatform::testing;

namespace {

// Messages from WM_USER up are free for private use. TestDialogProc hands them to behaviour
// without recording them.
constexpr WORD kEndFromPaint = WM_USER + 1;
constexpr WORD kRunScript = WM_USER + 2;
// Ends a dialog that a broken modal loop would keep open for ever.
constexpr int kFailsafeMs = 20000;
// Unlike any result the tests expect, so a dialog ended by the timer fails its comparison instead
// of passing unnoticed.
constexpr int16_t kFailsafeResult = -77;

// Lets the timer and the owner's paint hook find the dialog. It is zeroed once DialogBox returns,
// since the timer is not cancelled and would otherwise act on a handle that is no longer open.
HWND openDialog = 0;

void ArmFailsafe() {
    QTimer::singleShot(kFailsafeMs, [] {
        if (openDialog != 0)
            EndDialog(openDialog, kFailsafeResult);
    });
}

// Gives null both when the control has no window and when its widget is of another type, so
// callers must check before use.
template <class T>
T* WidgetOf(HWND hDlg, int16_t id) {
    zplatform::Window* w = zplatform::WindowOf(GetDlgItem(hDlg, id));
    return w ? qobject_cast<T*>(zplatform::QtWidget(w->hwnd)) : nullptr;
}

}  // namespace

// The dialog invalidates its owner, the modal loop delivers the WM_PAINT, the paint hook posts a
// message to the dialog, and that message ends it with 42. If the loop starved the owner, only the
// timer would end the dialog.
TEST_F(DialogTest, ModalLoopKeepsPaintingTheOwner) {
    HWND owner = MakeOwnerWindow(instance);
    ASSERT_NE(owner, 0);
    // Lets paints left over from creating the owner arrive before the count is reset, so that
    // those counted later belong to the dialog's time.
    zt::PumpMessages();
    ownerPaints = 0;
    bool ownerDisabledDuringPaint = false;
    onOwnerPaint = [&] {
        if (openDialog == 0)
            return;
        ownerDisabledDuringPaint = !IsWindowEnabled(owner);
        // Posted, not ended on the spot, so the loop must also go on to deliver a message to the
        // dialog after the paint.
        PostMessage(openDialog, kEndFromPaint, 0, 0);
    };
    behaviour = [owner](HWND hDlg, WORD msg, WORD, LONG) -> BOOL {
        if (msg == WM_INITDIALOG) {
            openDialog = hDlg;
            // This only marks the owner for painting. The WM_PAINT comes later, once the loop is
            // running.
            InvalidateRect(owner, nullptr, TRUE);
            return TRUE;
        }
        if (msg == kEndFromPaint) {
            EndDialog(hDlg, 42);
            return TRUE;
        }
        return FALSE;
    };
    ArmFailsafe();
    EXPECT_EQ(DialogBox(instance, "TestDialog", owner, TestDialogProc), 42);
    openDialog = 0;
    EXPECT_GE(ownerPaints, 1);
    EXPECT_TRUE(ownerDisabledDuringPaint);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(DialogTest, WidgetsDriveTheControlsAsAPersonWould) {
    HWND owner = MakeOwnerWindow(instance);
    ASSERT_NE(owner, 0);
    zt::PumpMessages();
    // Failures are collected while the dialog runs and reported after it has closed. A failed
    // check does not stop the script, so the steps that end the dialog are still reached.
    std::vector<std::string> failures;
    auto check = [&failures](bool ok, const char* what) {
        if (!ok)
            failures.push_back(what);
    };
    behaviour = [&](HWND hDlg, WORD msg, WORD wParam, LONG) -> BOOL {
        if (msg == WM_INITDIALOG) {
            openDialog = hDlg;
            // The dialog is not yet on screen during WM_INITDIALOG. Posting puts the script off
            // until the loop runs, when the widgets can be seen and take input.
            PostMessage(hDlg, kRunScript, 0, 0);
            return TRUE;
        }
        if (msg == WM_COMMAND && wParam == IDOK) {
            EndDialog(hDlg, 77);
            return TRUE;
        }
        // Commands other than IDOK are answered with TRUE but do not end the dialog. That is why
        // the Escape near the end of the script can be counted and the script can go on.
        if (msg != kRunScript)
            return msg == WM_COMMAND;

        auto* edit = WidgetOf<QLineEdit>(hDlg, kNarrowEdit);
        auto* list = WidgetOf<QListWidget>(hDlg, kSortedList);
        auto* other = WidgetOf<QPushButton>(hDlg, kOther);
        zplatform::Window* dialog = zplatform::WindowOf(hDlg);
        check(edit && list && other && dialog && zplatform::QtWidget(dialog->hwnd),
              "widgets exist");
        // The steps below use these pointers unchecked. Ending with 0 also fails the comparison
        // with 77.
        if (!(edit && list && other && dialog && zplatform::QtWidget(dialog->hwnd))) {
            EndDialog(hDlg, 0);
            return TRUE;
        }
        check(zplatform::QtWidget(dialog->hwnd)->isVisible(), "the dialog is shown");
        // To the window manager: a modal dialog of the owner's window, with
        // no minimise or maximise.
        const Qt::WindowFlags flags = zplatform::QtWidget(dialog->hwnd)->windowFlags();
        // The window type is a value made of several bits, and Qt::Dialog includes the bit of an
        // ordinary window. Masking and comparing is therefore needed; a plain bit test would
        // accept other window types.
        check((flags & Qt::WindowType_Mask) == Qt::Dialog, "a dialog window");
        check(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)) &&
                  (flags & Qt::CustomizeWindowHint),
              "no minimise or maximise");
        check(zplatform::QtWidget(dialog->hwnd)->windowModality() != Qt::NonModal, "modal");
        zplatform::Window* ownerWindow = zplatform::WindowOf(owner);
        check(zplatform::QtWidget(dialog->hwnd)->windowHandle() != nullptr &&
                  ownerWindow != nullptr &&
                  zplatform::QtWidget(dialog->hwnd)->windowHandle()->transientParent() ==
                      zplatform::QtWidget(ownerWindow->hwnd)->windowHandle(),
              "transient for the owner");

        events.clear();
        QTest::keyClicks(edit, "ab");
        check(zt::ControlText(hDlg, kNarrowEdit) == "ab", "typed text reaches the control");
        check(CommandsFrom(kNarrowEdit).size() == 2, "one EN_CHANGE per key");
        // Two characters are already there, so without a limit the field would reach 202. A length
        // strictly between 2 and 202 means that some keys were taken and others refused.
        QTest::keyClicks(edit, QString(200, QChar('W')));
        const std::string typed = zt::ControlText(hDlg, kNarrowEdit);
        check(typed.size() > 2 && typed.size() < 202, "typing stops at the field's width");
        check(edit->text().toStdString() == typed, "the field shows what the control holds");
        // What the program sets shows in the field, without counting as typing.
        SetDlgItemText(hDlg, kNarrowEdit, "set");
        check(edit->text() == "set", "SetDlgItemText shows in the field");
        // A text set wider than the field can still be shortened by a person.
        SetDlgItemText(hDlg, kNarrowEdit, std::string(200, 'W').c_str());
        edit->setFocus();
        edit->end(false);
        QTest::keyClick(edit, Qt::Key_Backspace);
        check(zt::ControlText(hDlg, kNarrowEdit) == std::string(199, 'W'),
              "Backspace shortens an over-wide text");

        for (const char* t : {"pear", "apple", "banana", "cherry"})
            zplatform::SendTextMessage(GetDlgItem(hDlg, kSortedList), LB_ADDSTRING, 0, t);
        // Sorted, the rows are apple, banana, cherry and pear, so the click below lands on banana
        // in row 1.
        check(list->count() == 4 && list->item(0)->text() == "apple", "items show sorted");
        events.clear();
        // Item rectangles are in the viewport's coordinates, and it is the viewport, not the list
        // widget, that receives mouse events.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(1)).center());
        auto notes = CommandsFrom(kSortedList);
        check(notes.size() == 1 && HIWORD(notes[0].lParam) == LBN_SELCHANGE, "a click: SELCHANGE");
        check(SendDlgItemMessage(hDlg, kSortedList, LB_GETCURSEL, 0, 0) == 1, "a click selects");
        events.clear();
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                           list->visualItemRect(list->item(2)).center());
        notes = CommandsFrom(kSortedList);
        // A double-click may report a selection change first, so only the last notification is
        // fixed.
        check(!notes.empty() && HIWORD(notes.back().lParam) == LBN_DBLCLK,
              "a double-click ends with DBLCLK");
        check(SendDlgItemMessage(hDlg, kSortedList, LB_GETCURSEL, 0, 0) == 2,
              "a double-click selects");
        events.clear();
        list->setFocus();
        // Moves from row 2, left by the double-click, to row 3, the last of the four.
        QTest::keyClick(list, Qt::Key_Down);
        notes = CommandsFrom(kSortedList);
        check(notes.size() == 1 && HIWORD(notes[0].lParam) == LBN_SELCHANGE,
              "the keyboard moves the selection with SELCHANGE");
        check(SendDlgItemMessage(hDlg, kSortedList, LB_GETCURSEL, 0, 0) == 3, "moved down one");
        // Home and End show the item they select.
        for (int i = 0; i < 40; ++i)
            zplatform::SendTextMessage(GetDlgItem(hDlg, kSortedList), LB_ADDSTRING, 0,
                                       ("more" + std::to_string(100 + i)).c_str());
        for (Qt::Key key : {Qt::Key_End, Qt::Key_Home, Qt::Key_End, Qt::Key_PageUp}) {
            QTest::keyClick(list, key);
            QListWidgetItem* current = list->currentItem();
            check(current != nullptr &&
                      list->viewport()->rect().contains(list->visualItemRect(current)),
                  "the key's selection is in view");
        }
        check(list->currentRow() == SendDlgItemMessage(hDlg, kSortedList, LB_GETCURSEL, 0, 0),
              "the widget shows the list box's selection");

        events.clear();
        EnableWindow(GetDlgItem(hDlg, kOther), FALSE);
        check(!other->isEnabled(), "EnableWindow reaches the widget");
        QTest::mouseClick(other, Qt::LeftButton);
        check(CommandsFrom(kOther).empty(), "a disabled button sends nothing");
        EnableWindow(GetDlgItem(hDlg, kOther), TRUE);
        // The same click as before, now with the button enabled, shows that its earlier silence
        // came from EnableWindow and not from a click that missed.
        QTest::mouseClick(other, Qt::LeftButton);
        check(CommandsFrom(kOther).size() == 1, "a click sends the button's id");

        QTest::keyClick(zplatform::QtWidget(dialog->hwnd), Qt::Key_Escape);
        check(CommandsFrom(IDCANCEL).size() == 1, "Escape sends IDCANCEL");
        // Enter in the name field: the default button.
        edit->setFocus();
        // Return triggers the default button, whose IDOK makes the branch above end the dialog
        // with 77.
        QTest::keyClick(edit, Qt::Key_Return);
        return TRUE;
    };
    ArmFailsafe();
    EXPECT_EQ(DialogBox(instance, "TestDialog", owner, TestDialogProc), 77);
    openDialog = 0;
    for (const std::string& f : failures)
        ADD_FAILURE() << f;
}

// A dialog with a caption shows it as its title; one without (a frame only,
// as every dialog of the programs) is named to the window system by the
// program's module name, never by the file name it was started under.
TEST_F(DialogTest, ADialogIsNamedByItsCaptionOrTheModule) {
    HWND owner = MakeOwnerWindow(instance);
    ASSERT_NE(owner, 0);
    zt::PumpMessages();
    struct {
        const char* dialog;
        QString title;
    } cases[] = {
        {"Captioned", "A caption"},
        {"TestDialog", "DLGTEST"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog);
        // Differs from both expected titles, so a dialog without a widget fails the comparison.
        QString title = "(no widget)";
        behaviour = [&](HWND hDlg, WORD msg, WORD, LONG) -> BOOL {
            if (msg != WM_INITDIALOG)
                return FALSE;
            if (QWidget* widget = zplatform::QtWidget(hDlg))
                title = widget->windowTitle();
            // The title has been copied by now, so the dialog can end during its own
            // initialisation, with no script or input needed.
            EndDialog(hDlg, 1);
            return TRUE;
        };
        ArmFailsafe();
        EXPECT_EQ(DialogBox(instance, c.dialog, owner, TestDialogProc), 1);
        EXPECT_EQ(title, c.title);
    }
}
