// Message boxes: the responder's record and answers, the default caption,
// console mode, nesting, and the real box on the screen.
#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QWindow>
#include <QPushButton>

#include "host/qt.h"
#include "platformtest.h"
#include "user/window.h"

using namespace platformtest;
namespace zt = zplatform::testing;

TEST_F(PlatformTest, TheResponderSeesEveryBoxAndItsAnswerIsReturned) {
    RegisterTestClass();
    HWND h = MakeMainWindow();
    int16_t next = IDNO;
    zt::SetMessageBoxResponder([&](const zt::MessageBoxCall&) { return next; });
    EXPECT_EQ(MessageBox(h, "Save PIC.CUT ?", "Cut", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
    next = IDOK;
    EXPECT_EQ(MessageBox(h, "File Not Found", nullptr, MB_OK | MB_ICONEXCLAMATION), IDOK);
    std::vector<zt::MessageBoxCall> shown = zt::TakeMessageBoxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].owner, h);
    EXPECT_EQ(shown[0].text, "Save PIC.CUT ?");
    EXPECT_EQ(shown[0].caption, "Cut");
    EXPECT_EQ(shown[0].style, MB_YESNOCANCEL | MB_ICONQUESTION);
    EXPECT_EQ(shown[1].caption, "TEST");  // the platform's default: the module's name
    EXPECT_EQ(shown[1].style, 0x30);
    EXPECT_TRUE(zt::TakeMessageBoxes().empty());
    // With no owner, the program's module names it too; an empty caption
    // is the program's own and stays empty.
    EXPECT_EQ(MessageBox(0, "File Not Found", nullptr, MB_OK), IDOK);
    EXPECT_EQ(MessageBox(h, "File Not Found", "", MB_OK), IDOK);
    shown = zt::TakeMessageBoxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].caption, "TEST");
    EXPECT_EQ(shown[1].caption, "");
    // A style with no button set shows nothing.
    EXPECT_EQ(MessageBox(h, "x", "y", 0x000F), 0);
    EXPECT_TRUE(zt::TakeMessageBoxes().empty());
}

TEST_F(PlatformTest, ABoxWhileABoxIsOpenGetsZero) {
    int16_t inner = -1;
    zt::SetMessageBoxResponder([&](const zt::MessageBoxCall& call) -> int16_t {
        if (call.text == "outer")
            inner = MessageBox(0, "inner", "Inner", MB_OK);
        return IDYES;
    });
    EXPECT_EQ(MessageBox(0, "outer", "Outer", MB_YESNO), IDYES);
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(zt::TakeMessageBoxes().size(), 1u);
    // Once it is closed a box can be shown again.
    EXPECT_EQ(MessageBox(0, "again", "Again", MB_YESNO), IDYES);
}

TEST_F(PlatformTest, InConsoleModeABoxPrintsAndAnswersItsDefaultButton) {
    ASSERT_TRUE(zplatform::Start(0, nullptr, zplatform::HostMode::Console));
    struct Case {
        WORD style;
        int16_t answer;
    };
    const Case cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_YESNO | MB_DEFBUTTON3, IDYES},  // no third button: the first
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStderr();
        const int16_t answer = MessageBox(0, "Insufficient Memory", nullptr, c.style);
        const std::string printed = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(answer, c.answer) << c.style;
        EXPECT_EQ(printed, "TEST: Insufficient Memory\n");  // the module names a box
    }
    EXPECT_EQ(zplatform::Mode(), zplatform::HostMode::Console);
    ASSERT_TRUE(zplatform::Start(0, nullptr, zplatform::HostMode::Windowed));
    EXPECT_EQ(zplatform::Mode(), zplatform::HostMode::Windowed);
}

namespace {

// The box on the screen, found while its modal loop runs.
QMessageBox* OpenBox() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box != nullptr && box->isVisible())
            return box;
    }
    return nullptr;
}

QAbstractButton* ButtonOf(QMessageBox* box, QMessageBox::StandardButton b) {
    return box ? box->button(b) : nullptr;
}

}  // namespace

// To the window manager a box is a modal dialog of its owner's window,
// with a title and a close button but no minimise or maximise.
TEST_F(PlatformTest, TheRealBoxIsAModalDialogOfItsOwnerWithoutMinimiseOrMaximise) {
    RegisterTestClass();
    HWND h = MakeMainWindow();
    Qt::WindowFlags flags;
    Qt::WindowModality modality = Qt::NonModal;
    QWindow* transientParent = nullptr;
    behaviour = [&](HWND, WORD msg, WORD, LONG) -> std::optional<LONG> {
        if (msg != WM_USER)
            return std::nullopt;
        QMessageBox* box = OpenBox();
        EXPECT_NE(box, nullptr);
        if (box == nullptr)
            return 0;
        flags = box->windowFlags();
        modality = box->windowModality();
        transientParent = box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
        ButtonOf(box, QMessageBox::Yes)->click();
        return 0;
    };
    PostMessage(h, WM_USER, 0, 0);
    EXPECT_EQ(MessageBox(h, "Replace Existing File?", "Warning", MB_YESNO | MB_ICONQUESTION),
              IDYES);
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_NE(modality, Qt::NonModal);
    EXPECT_EQ(transientParent, zplatform::QtWidget(h)->windowHandle());
}

TEST_F(PlatformTest, TheRealBoxAnswersAsAPersonClicksAndEscapeIsCancelWhereThereIsOne) {
    RegisterTestClass();
    HWND h = MakeMainWindow();
    // A person at the box: the test window's procedure acts when the box's
    // modal loop delivers a posted message.
    std::function<void(QMessageBox*)> person;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString defaultText;
    behaviour = [&](HWND, WORD msg, WORD, LONG) -> std::optional<LONG> {
        if (msg != WM_USER)
            return std::nullopt;
        QMessageBox* box = OpenBox();
        EXPECT_NE(box, nullptr);
        if (box == nullptr)
            return 0;
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
        person(box);
        return 0;
    };

    person = [](QMessageBox* box) { ButtonOf(box, QMessageBox::No)->click(); };
    PostMessage(h, WM_USER, 0, 0);
    EXPECT_EQ(MessageBox(h, "Open PIC.CUT Again ?", "Cut", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(title, QString("Cut"));
    EXPECT_EQ(text, QString("Open PIC.CUT Again ?"));
    EXPECT_EQ(icon, QMessageBox::Question);

    // Escape on Yes/No does nothing; then Yes is clicked.
    person = [](QMessageBox* box) {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(box, &esc);
        box->close();
        EXPECT_TRUE(box->isVisible());
        ButtonOf(box, QMessageBox::Yes)->click();
    };
    PostMessage(h, WM_USER, 0, 0);
    EXPECT_EQ(MessageBox(h, "Replace Existing File?", "Warning", MB_YESNO | MB_DEFBUTTON2), IDYES);
    EXPECT_EQ(defaultText, QString("&No"));

    // Escape on Yes/No/Cancel is Cancel.
    person = [](QMessageBox* box) {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(box, &esc);
    };
    PostMessage(h, WM_USER, 0, 0);
    EXPECT_EQ(MessageBox(h, "Save PIC.CUT ?", "Cut", MB_YESNOCANCEL), IDCANCEL);

    // The close button of a box with OK alone is OK; no caption gives the
    // module's name.
    person = [](QMessageBox* box) { box->close(); };
    PostMessage(h, WM_USER, 0, 0);
    EXPECT_EQ(MessageBox(h, "File Not Found", nullptr, MB_OK | MB_ICONEXCLAMATION), IDOK);
    EXPECT_EQ(title, QString("TEST"));
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_EQ(OpenBox(), nullptr);
    // An empty caption shows no title, which the window system would fill
    // with the file name the program was started under: the module's name
    // stands in for it.
    PostMessage(h, WM_USER, 0, 0);
    EXPECT_EQ(MessageBox(h, "File Not Found", "", MB_OK), IDOK);
    EXPECT_EQ(title, QString("TEST"));

    // An owner disabled by a dialog that is up leaves its box working.
    EnableWindow(h, FALSE);
    bool enabled = false;
    person = [&](QMessageBox* box) {
        enabled = box->isEnabled();
        ButtonOf(box, QMessageBox::Ok)->click();
    };
    PostMessage(h, WM_USER, 0, 0);
    EXPECT_EQ(MessageBox(h, "File Not Found", nullptr, MB_OK), IDOK);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(zt::TakeMessageBoxes().size(), 6u);
}
