// Qt widgets for dialogs and their controls: a QDialog with QLineEdit,
// QListWidget, QPushButton and static text children. They show the state
// that user/control.cpp keeps, as it hands it over, and hand what a person
// does back to it.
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

#include "charset.h"
#include "hostcalls.h"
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
        // Deleting is always allowed, also from a text the program made
        // wider than the field.
        return EditTakesText(hwnd_, text) ? Acceptable : Invalid;
    }

  private:
    HWND hwnd_;
};

// A list box: every click and double-click, and every move of the
// selection by the keyboard, reaches the list box state once Qt has
// finished with the event, so a notification may change the list freely.
// It keeps where the list stands as the list box state last said.
class ListWidget : public QListWidget {
  public:
    ListWidget(HWND hwnd, int itemHeight, QWidget* parent)
        : QListWidget(parent), hwnd_(hwnd), itemHeight_(itemHeight) {}

    QListWidgetItem* MakeItem(const ListItem& item) const {
        auto* shown = new QListWidgetItem(ShownText(item.text));
        shown->setSizeHint(QSize(0, itemHeight_));
        return shown;
    }
    // Shows where the list stands: its selection and the first item in view.
    void Show(ListSelection at) {
        at_ = at;
        QSignalBlocker block(this);
        showingList = true;
        if (at.selection < 0) {
            clearSelection();
            setCurrentRow(-1);
        } else if (currentRow() != at.selection) {
            setCurrentRow(at.selection);
        }
        if (at.top >= 0 && at.top < count()) {
            scrollToItem(item(at.top), QAbstractItemView::PositionAtTop);
            verticalScrollBar()->setValue(at.top);
        }
        showingList = false;
    }
    // The list was scrolled by a person: the list box state says where it
    // stands now.
    void Scrolled(int value) {
        const int top = ListBoxScrolled(hwnd_, value);
        if (top >= 0)
            at_.top = top;
    }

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
        if (!IsWindow(hwnd_))
            return;
        if (currentRow() >= 0 && currentRow() != at_.selection) {
            ListBoxSelectionMoved(hwnd_, currentRow());
        } else {
            Resync();
        }
    }
    void Resync() {
        if (IsWindow(hwnd_))
            Show(at_);
    }

    HWND hwnd_;
    int itemHeight_;
    ListSelection at_;
};

ListWidget* ListOf(HWND control) {
    return dynamic_cast<ListWidget*>(QtWidget(control));
}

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

void MakeDialogWidget(HWND hDlg, HWND owner, const QRect& outer, int frame, const char* caption,
                      const char* name) {
    if (!CanMakeWidgets())
        return;
    QWidget* ownerWidget = QtWidget(owner);
    auto* dialog = new DialogWidget(hDlg, frame);
    // Titled also without a title bar: window lists show the name, and an
    // empty one would be filled with the program's file name.
    dialog->setWindowTitle(TextFromAnsi(name != nullptr ? name : "", -1));
    dialog->setWindowFlags(DialogWindowFlags(caption != nullptr));
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setFont(DialogFont());
    dialog->setFixedSize(outer.size());
    QPoint origin = ownerWidget != nullptr ? ownerWidget->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0);
    dialog->move(origin + outer.topLeft());
    if (ownerWidget != nullptr) {
        // Owned, but not a Qt child: disabling the owner must leave the
        // dialog working.
        dialog->winId();
        QWidget* top = ownerWidget->window();
        if (dialog->windowHandle() != nullptr && top != nullptr && top->windowHandle() != nullptr)
            dialog->windowHandle()->setTransientParent(top->windowHandle());
    }
    SetWidget(hDlg, dialog);
}

void ShowDialogWidget(HWND hDlg) {
    QWidget* dialog = QtWidget(hDlg);
    if (dialog == nullptr)
        return;
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void DestroyDialogWidget(HWND hDlg) {
    QWidget* dialog = QtWidget(hDlg);
    SetWidget(hDlg, nullptr);
    delete dialog;  // and its controls' widgets with it
}

void MakeControlWidget(HWND hwnd, HWND hDlg, const QRect& rect, const ControlShown& shown) {
    QWidget* dialog = QtWidget(hDlg);
    if (dialog == nullptr)
        return;
    const DWORD style = shown.style;
    QWidget* widget = nullptr;
    switch (shown.kind) {
        case ControlKind::Edit: {
            auto* edit = new QLineEdit(dialog);
            edit->setValidator(new EditValidator(hwnd, edit));
            edit->setFrame((style & WS_BORDER) != 0);
            edit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            edit->setText(ShownText(shown.text));
            QObject::connect(edit, &QLineEdit::textEdited, edit, [hwnd](const QString& text) {
                std::string typed;
                if (ToAnsi(text, &typed))
                    EditTextEdited(hwnd, typed);
            });
            widget = edit;
            break;
        }
        case ControlKind::ListBox: {
            auto* list = new ListWidget(hwnd, shown.itemHeight, dialog);
            list->setSelectionMode(QAbstractItemView::SingleSelection);
            // One item a line of the dialog font, scrolled an item at a
            // time, inside a one-pixel frame: the rows the list box counts.
            list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
            list->setUniformItemSizes(true);
            list->setSpacing(0);
            list->setFrameStyle(QFrame::Box | QFrame::Plain);
            list->setLineWidth(kListBoxFrame);
            QObject::connect(list->verticalScrollBar(), &QScrollBar::valueChanged, list,
                             [list](int value) {
                                 if (!showingList)
                                     list->Scrolled(value);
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
            auto* button = new QPushButton(ShownText(shown.text), dialog);
            button->setAutoDefault(true);
            button->setDefault((style & 0x0F) == BS_DEFPUSHBUTTON);
            QObject::connect(button, &QPushButton::clicked, button,
                             [hwnd]() { ButtonClick(hwnd); });
            widget = button;
            break;
        }
        case ControlKind::Static:
            widget = new StaticWidget(ShownText(shown.text), style, dialog);
            break;
    }
    widget->setGeometry(rect);
    if (shown.kind == ControlKind::Static) {
        widget->setFocusPolicy(Qt::NoFocus);
    } else if ((style & WS_TABSTOP) == 0) {
        widget->setFocusPolicy(Qt::ClickFocus);
    }
    widget->setEnabled(shown.enabled);
    widget->setVisible(shown.visible);
    SetWidget(hwnd, widget);
}

void ShowControlText(HWND control, const std::string& text) {
    QWidget* widget = QtWidget(control);
    if (widget == nullptr)
        return;
    const QString shown = ShownText(text);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        if (edit->text() != shown)
            edit->setText(shown);
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
        button->setText(shown);
    } else if (auto* label = dynamic_cast<StaticWidget*>(widget)) {
        label->SetText(shown);
    }
}

void ShowListItems(HWND control, const std::vector<ListItem>& items, ListSelection at) {
    ListWidget* list = ListOf(control);
    if (list == nullptr)
        return;
    QSignalBlocker block(list);
    list->clear();
    for (const ListItem& item : items)
        list->addItem(list->MakeItem(item));
    list->Show(at);
}

void ShowListInsert(HWND control, int index, const ListItem& item, ListSelection at) {
    ListWidget* list = ListOf(control);
    if (list == nullptr || index < 0 || index > list->count())
        return;
    QSignalBlocker block(list);
    list->insertItem(index, list->MakeItem(item));
    list->Show(at);
}

void ShowListSelection(HWND control, ListSelection at) {
    if (ListWidget* list = ListOf(control))
        list->Show(at);
}

void ShowEnabled(HWND hwnd, bool enabled) {
    if (QWidget* widget = QtWidget(hwnd))
        widget->setEnabled(enabled);
}

void FocusControl(HWND control) {
    QWidget* widget = QtWidget(control);
    if (widget == nullptr)
        return;
    widget->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->selectAll();
}

}  // namespace zplatform::host
