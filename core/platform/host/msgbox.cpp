// Message boxes on the screen: a QMessageBox, modal for its owner, shown
// without a loop of its own: the platform's modal loop waits for the answer.
#include <QAbstractButton>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>
#include <QPointer>
#include <map>

#include "dialogwidgets.h"
#include "host.h"

namespace zplatform::host {

class ShownMessageBox : public QObject {
  public:
    QPointer<QMessageBox> box;
    std::map<QAbstractButton*, int16_t> ids;
    int16_t answer = 0;
    int16_t escape = 0;
    int16_t fallback = 0;          // a box that went away without a button: its default
    QObject* boxObject = nullptr;  // the box the filter watches (compared, never used)

  protected:
    // With no escape answer, Escape and the close button do nothing.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (escape == 0 && watched == boxObject) {
            if (event->type() == QEvent::Close) {
                event->ignore();
                return true;
            }
            if (event->type() == QEvent::KeyPress &&
                static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

namespace {

QMessageBox::StandardButton StandardButtonOf(int16_t id) {
    switch (id) {
        case IDOK:
            return QMessageBox::Ok;
        case IDCANCEL:
            return QMessageBox::Cancel;
        case IDABORT:
            return QMessageBox::Abort;
        case IDRETRY:
            return QMessageBox::Retry;
        case IDIGNORE:
            return QMessageBox::Ignore;
        case IDYES:
            return QMessageBox::Yes;
        case IDNO:
            return QMessageBox::No;
        default:
            return QMessageBox::NoButton;
    }
}

QMessageBox::Icon IconOf(WORD style) {
    switch (style & 0x00F0) {
        case MB_ICONHAND:
            return QMessageBox::Critical;
        case MB_ICONQUESTION:
            return QMessageBox::Question;
        case MB_ICONEXCLAMATION:
            return QMessageBox::Warning;
        case MB_ICONASTERISK:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

}  // namespace

ShownMessageBox* ShowMessageBox(const MessageBoxRequest& request) {
    if (!Running())
        return nullptr;
    QWidget* owner = QtWidget(request.owner);
    auto* shown = new ShownMessageBox;
    auto* box = new QMessageBox();
    shown->box = box;
    shown->boxObject = box;
    shown->escape = request.escapeButton;
    shown->fallback = request.defaultButton;
    box->setWindowFlags(DialogWindowFlags(true));
    box->setWindowTitle(ShownText(request.caption));
    box->setText(ShownText(request.text));
    box->setTextFormat(Qt::PlainText);
    box->setIcon(IconOf(request.style));
    box->setWindowModality(Qt::ApplicationModal);
    if (owner != nullptr) {
        // Owned, but not a Qt child: an owner disabled by a dialog that is
        // up must leave the box working.
        box->winId();
        QWidget* top = owner->window();
        if (box->windowHandle() != nullptr && top != nullptr && top->windowHandle() != nullptr)
            box->windowHandle()->setTransientParent(top->windowHandle());
    }
    for (int16_t id : request.buttons) {
        QAbstractButton* b = box->addButton(StandardButtonOf(id));
        if (b == nullptr)
            continue;
        shown->ids[b] = id;
        if (id == request.defaultButton)
            box->setDefaultButton(qobject_cast<QPushButton*>(b));
        if (id == request.escapeButton)
            box->setEscapeButton(b);
    }
    // The window manager's close button stays (without it, it would offer
    // minimising), but on a box that Escape cannot answer it does nothing.
    if (request.escapeButton == 0)
        box->installEventFilter(shown);
    QObject::connect(box, &QMessageBox::finished, shown, [shown](int) {
        if (shown->answer != 0 || shown->box == nullptr)
            return;
        auto it = shown->ids.find(shown->box->clickedButton());
        if (it != shown->ids.end())
            shown->answer = it->second;
        else
            shown->answer = shown->escape != 0 ? shown->escape : shown->fallback;
    });
    box->show();
    box->raise();
    box->activateWindow();
    return shown;
}

int16_t MessageBoxAnswer(ShownMessageBox* box) {
    return box ? box->answer : 0;
}

void CloseMessageBox(ShownMessageBox* box) {
    if (box == nullptr)
        return;
    if (QMessageBox* b = box->box.data()) {
        // Nothing of ours hears the box while it goes.
        b->removeEventFilter(box);
        box->boxObject = nullptr;
        QObject::disconnect(b, nullptr, box, nullptr);
        box->box = nullptr;
        delete b;
    }
    delete box;
}

}  // namespace zplatform::host
