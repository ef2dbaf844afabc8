// Qt widgets for dialogs and their controls: a QDialog with QLineEdit,
// QListWidget, QPushButton and QLabel children. They show the state that
// user/control.cpp keeps and hand what a person does to it.
#include "dialogwidgets.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QValidator>
#include <QWindow>

#include "../kernel/charset.h"
#include "../user/control.h"
#include "../user/dialog.h"
#include "host.h"
#include "keys.h"

namespace zplatform::host {
namespace {

// False when the text holds a character the platform cannot keep.
bool ToAnsi(const QString& text, std::string* out) {
    out->clear();
    out->reserve(static_cast<size_t>(text.size()));
    for (QChar c : text) {
        unsigned char ansi = 0;
        if (c.unicode() == 0 || !UnicodeToAnsi(c.unicode(), &ansi))
            return false;
        out->push_back(static_cast<char>(ansi));
    }
    return true;
}

// Raised while the list box state is being shown, so the widget's own
// scrolling is not reported back as the user's.
bool showingList = false;

QListWidgetItem* MakeListItem(const Control* c, const ListItem& item) {
    auto* shown = new QListWidgetItem(ShownText(item.text));
    shown->setSizeHint(QSize(0, ListItemHeight(c)));
    return shown;
}

class DialogWidget : public QDialog {
  public:
    DialogWidget(HWND hDlg, int frame) : hDlg_(hDlg), frame_(frame) {}

    void accept() override {}
    void reject() override { DialogEscape(hDlg_); }
    void done(int) override {}

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        switch (event->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                DialogEnter(hDlg_);
                return;
            case Qt::Key_Escape:
                DialogEscape(hDlg_);
                return;
            default:
                QDialog::keyPressEvent(event);
        }
    }
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        DialogEscape(hDlg_);
    }
    void paintEvent(QPaintEvent* event) override {
        QDialog::paintEvent(event);
        if (frame_ <= 0)
            return;
        QPainter painter(this);
        const QRect r = rect();
        painter.fillRect(QRect(r.left(), r.top(), r.width(), frame_), palette().dark());
        painter.fillRect(QRect(r.left(), r.bottom() - frame_ + 1, r.width(), frame_),
                         palette().dark());
        painter.fillRect(QRect(r.left(), r.top(), frame_, r.height()), palette().dark());
        painter.fillRect(QRect(r.right() - frame_ + 1, r.top(), frame_, r.height()),
                         palette().dark());
    }

  private:
    HWND hDlg_;
    int frame_;
};

// Refuses what the edit field cannot take as typed: characters outside the
// platform's character set, and text beyond its limit or its width.
class EditValidator : public QValidator {
  public:
    EditValidator(HWND hwnd, QObject* parent) : QValidator(parent), hwnd_(hwnd) {}

    State validate(QString& input, int&) const override {
        std::string text;
        if (!ToAnsi(input, &text))
            return Invalid;
        Window* w = FindWindow(hwnd_);
        if (w == nullptr)
            return Invalid;
        // Deleting is always allowed, also from a text the program made
        // wider than the field.
        return EditTextFits(w, text) || text.size() < w->text.size() ? Acceptable : Invalid;
    }

  private:
    HWND hwnd_;
};

// A list box: every click and double-click, and every move of the
// selection by the keyboard, reaches the list box state once Qt has
// finished with the event, so a notification may change the list freely.
class ListWidget : public QListWidget {
  public:
    ListWidget(HWND hwnd, QWidget* parent) : QListWidget(parent), hwnd_(hwnd) {}

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        QListWidget::mousePressEvent(event);
        if (event->button() != Qt::LeftButton)
            return;
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid()) {
            ListBoxClick(hwnd_, index.row());
        } else {
            Resync();
        }
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        QListWidget::mouseDoubleClickEvent(event);
        if (event->button() != Qt::LeftButton)
            return;
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid()) {
            ListBoxDoubleClick(hwnd_, index.row());
        } else {
            Resync();
        }
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        QListWidget::mouseMoveEvent(event);
        Moved();
    }
    // The list box itself moves the selection and keeps it in view; Enter,
    // Escape and Tab go on to the dialog.
    void keyPressEvent(QKeyEvent* event) override {
        const WORD vk =
            VirtualKeyFromQt(event->key(), (event->modifiers() & Qt::KeypadModifier) != 0);
        if (vk != 0 && ListBoxKey(hwnd_, vk)) {
            event->accept();
            return;
        }
        const QString text = event->text();
        unsigned char c = 0;
        if (text.size() == 1 && text[0].unicode() >= 0x20 && text[0].unicode() != 0x7F &&
            (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0 &&
            UnicodeToAnsi(text[0].unicode(), &c)) {
            ListBoxChar(hwnd_, static_cast<char>(c));
            event->accept();
            return;
        }
        event->ignore();
    }

  private:
    void Moved() {
        Control* c = ControlOf(FindWindow(hwnd_), ControlKind::ListBox);
        if (c == nullptr)
            return;
        if (currentRow() >= 0 && currentRow() != c->selection) {
            ListBoxSelectionMoved(hwnd_, currentRow());
        } else {
            Resync();
        }
    }
    void Resync() {
        if (Window* w = FindWindow(hwnd_))
            ShowListSelection(w);
    }

    HWND hwnd_;
};

// A static text as the platform draws one: the lines broken between words
// where a word would pass the right edge (a word wider than the control is
// not broken), each line aligned, only whole lines below the first, and
// nothing outside the control's rectangle.
class StaticWidget : public QWidget {
  public:
    StaticWidget(const QString& text, DWORD style, QWidget* parent)
        : QWidget(parent), text_(text), style_(style) {}
    void SetText(const QString& text) {
        if (text != text_) {
            text_ = text;
            update();
        }
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setClipRect(rect());
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::WindowText));
        const QFontMetrics fm(font());
        int y = 0;
        for (const QString& line : Lines(fm)) {
            if (y > 0 && y + fm.height() > height())
                break;
            const int w = fm.horizontalAdvance(line);
            int x = 0;
            if ((style_ & 0x0F) == SS_CENTER)
                x = (width() - w) / 2;
            else if ((style_ & 0x0F) == SS_RIGHT)
                x = width() - w;
            painter.drawText(x, y + fm.ascent(), line);
            y += fm.height();
        }
    }

  private:
    QStringList Lines(const QFontMetrics& fm) const {
        QStringList lines;
        for (const QString& paragraph : text_.split(QLatin1Char('\n'))) {
            QString line;
            for (const QString& word : paragraph.split(QLatin1Char(' '))) {
                const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
                if (!line.isEmpty() && fm.horizontalAdvance(longer) > width()) {
                    lines.append(line);
                    line = word;
                } else {
                    line = longer;
                }
            }
            lines.append(line);
        }
        return lines;
    }

    QString text_;
    DWORD style_;
};

}  // namespace

Qt::WindowFlags DialogWindowFlags(bool captioned) {
    // Said in full, so the window manager offers only what a dialog allows:
    // no minimise and no maximise (a minimised box would take its owner
    // with it), only moving and closing.
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint |
           (captioned ? Qt::WindowTitleHint : Qt::FramelessWindowHint);
}

bool CanMakeWidgets() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

QWidget* MakeDialogWidget(HWND hDlg, QWidget* owner, const QRect& outer, int frame,
                          const char* caption) {
    if (!CanMakeWidgets())
        return nullptr;
    auto* dialog = new DialogWidget(hDlg, frame);
    if (caption != nullptr)
        dialog->setWindowTitle(TextFromAnsi(caption, -1));
    dialog->setWindowFlags(DialogWindowFlags(caption != nullptr));
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setFont(DialogFont());
    dialog->setFixedSize(outer.size());
    QPoint origin = owner != nullptr ? owner->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0);
    dialog->move(origin + outer.topLeft());
    if (owner != nullptr) {
        // Owned, but not a Qt child: disabling the owner must leave the
        // dialog working.
        dialog->winId();
        QWidget* top = owner->window();
        if (dialog->windowHandle() != nullptr && top != nullptr && top->windowHandle() != nullptr)
            dialog->windowHandle()->setTransientParent(top->windowHandle());
    }
    return dialog;
}

void ShowDialogWidget(QWidget* dialog) {
    if (dialog == nullptr)
        return;
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void DestroyDialogWidget(QWidget* dialog) {
    delete dialog;
}

QWidget* MakeControlWidget(Window* control, QWidget* dialog, const QRect& rect) {
    Control* c = ControlOf(control);
    if (c == nullptr || dialog == nullptr)
        return nullptr;
    const HWND hwnd = control->hwnd;
    const DWORD style = control->style;
    QWidget* widget = nullptr;
    switch (c->kind) {
        case ControlKind::Edit: {
            auto* edit = new QLineEdit(dialog);
            edit->setValidator(new EditValidator(hwnd, edit));
            edit->setFrame((style & WS_BORDER) != 0);
            edit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            edit->setText(ShownText(control->text));
            QObject::connect(edit, &QLineEdit::textEdited, edit, [hwnd](const QString& text) {
                std::string typed;
                if (ToAnsi(text, &typed))
                    EditTextEdited(hwnd, typed);
            });
            widget = edit;
            break;
        }
        case ControlKind::ListBox: {
            auto* list = new ListWidget(hwnd, dialog);
            list->setSelectionMode(QAbstractItemView::SingleSelection);
            // One item a line of the dialog font, scrolled an item at a
            // time, inside a one-pixel frame: the rows the list box counts.
            list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
            list->setUniformItemSizes(true);
            list->setSpacing(0);
            list->setFrameStyle(QFrame::Box | QFrame::Plain);
            list->setLineWidth(kListBoxFrame);
            QObject::connect(list->verticalScrollBar(), &QScrollBar::valueChanged, list,
                             [hwnd](int value) {
                                 if (!showingList)
                                     ListBoxScrolled(hwnd, value);
                             });
            list->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded
                                                                  : Qt::ScrollBarAlwaysOff);
            list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            if ((style & WS_BORDER) == 0)
                list->setFrameShape(QFrame::NoFrame);
            widget = list;
            break;
        }
        case ControlKind::Button: {
            auto* button = new QPushButton(ShownText(control->text), dialog);
            button->setAutoDefault(true);
            button->setDefault((style & 0x0F) == BS_DEFPUSHBUTTON);
            QObject::connect(button, &QPushButton::clicked, button,
                             [hwnd]() { ButtonClick(hwnd); });
            widget = button;
            break;
        }
        case ControlKind::Static:
            widget = new StaticWidget(ShownText(control->text), style, dialog);
            break;
    }
    widget->setGeometry(rect);
    if (c->kind == ControlKind::Static) {
        widget->setFocusPolicy(Qt::NoFocus);
    } else if ((style & WS_TABSTOP) == 0) {
        widget->setFocusPolicy(Qt::ClickFocus);
    }
    widget->setEnabled(control->enabled);
    widget->setVisible(control->visible);
    return widget;
}

void ShowControlText(Window* control) {
    if (control == nullptr || QtWidget(control) == nullptr)
        return;
    QString text = ShownText(control->text);
    if (auto* edit = qobject_cast<QLineEdit*>(QtWidget(control))) {
        if (edit->text() != text)
            edit->setText(text);
    } else if (auto* button = qobject_cast<QPushButton*>(QtWidget(control))) {
        button->setText(text);
    } else if (auto* label = dynamic_cast<StaticWidget*>(QtWidget(control))) {
        label->SetText(text);
    }
}

void ShowListItems(Window* control) {
    Control* c = ControlOf(control, ControlKind::ListBox);
    auto* list = c && QtWidget(control) ? qobject_cast<QListWidget*>(QtWidget(control)) : nullptr;
    if (list == nullptr)
        return;
    QSignalBlocker block(list);
    list->clear();
    for (const ListItem& item : c->items)
        list->addItem(MakeListItem(c, item));
    ShowListSelection(control);
}

void ShowListInsert(Window* control, int index) {
    Control* c = ControlOf(control, ControlKind::ListBox);
    auto* list = c && QtWidget(control) ? qobject_cast<QListWidget*>(QtWidget(control)) : nullptr;
    if (list == nullptr || index < 0 || index >= static_cast<int>(c->items.size()))
        return;
    QSignalBlocker block(list);
    list->insertItem(index, MakeListItem(c, c->items[index]));
    ShowListSelection(control);
}

void ShowListSelection(Window* control) {
    Control* c = ControlOf(control, ControlKind::ListBox);
    auto* list = c && QtWidget(control) ? qobject_cast<QListWidget*>(QtWidget(control)) : nullptr;
    if (list == nullptr)
        return;
    QSignalBlocker block(list);
    showingList = true;
    if (c->selection < 0) {
        list->clearSelection();
        list->setCurrentRow(-1);
    } else if (list->currentRow() != c->selection) {
        list->setCurrentRow(c->selection);
    }
    if (c->topIndex >= 0 && c->topIndex < list->count()) {
        list->scrollToItem(list->item(c->topIndex), QAbstractItemView::PositionAtTop);
        list->verticalScrollBar()->setValue(c->topIndex);
    }
    showingList = false;
}

void ShowEnabled(Window* w) {
    if (QWidget* widget = QtWidget(w))
        widget->setEnabled(w->enabled);
}

void FocusControl(Window* control) {
    if (control == nullptr || QtWidget(control) == nullptr)
        return;
    QtWidget(control)->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(QtWidget(control)))
        edit->selectAll();
}

}  // namespace zplatform::host
