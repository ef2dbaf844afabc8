// Top-level windows on the screen: a frame with the menu bar and the
// control-menu button above the client area, which shows the window's
// backing image. The window manager hands over the image, the title, the
// icon and the menus as rows; what a person does becomes messages: menu
// choices WM_COMMAND or WM_SYSCOMMAND, keys WM_KEYDOWN, the close button
// WM_CLOSE, resizes WM_SIZE (through ClientResized), a menu opening
// WM_INITMENU.
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QResizeEvent>
#include <QScreen>
#include <QToolButton>
#include <vector>

#include "hostcalls.h"
#include "host.h"
#include "keys.h"

namespace zplatform::host {
namespace {

// Handlers of widget events run with this raised; a window destroyed from
// inside one keeps its widget until the handler is over.
int handlerDepth = 0;

struct InHandler {
    InHandler() { ++handlerDepth; }
    ~InHandler() { --handlerDepth; }
};

std::vector<QPointer<QWidget>>& DoomedWidgets() {
    static std::vector<QPointer<QWidget>> doomed;
    return doomed;
}

class ClientArea : public QWidget {
  public:
    ClientArea(HWND hwnd, const ImageView& image) : hwnd_(hwnd), image_(image) {
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    void Detach() {
        hwnd_ = 0;
        image_ = ImageView{};
    }
    // The backing image shown from now on.
    void SetImage(const ImageView& image) { image_ = image; }
    QImage Image() const { return ViewImage(image_); }

  protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        const QRect r = event->rect();
        p.fillRect(r, Qt::white);
        if (!image_.Null())
            p.drawImage(r.topLeft(), ViewImage(image_), r);
    }
    void resizeEvent(QResizeEvent* event) override {
        InHandler in;
        if (hwnd_ != 0)
            ClientResized(hwnd_, event->size().width(), event->size().height());
    }
    bool event(QEvent* e) override {
        // Tab and Backtab are keys for the program, not focus moves.
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
                keyPressEvent(k);
                return true;
            }
        }
        return QWidget::event(e);
    }
    void keyPressEvent(QKeyEvent* e) override { Key(e, true); }
    void keyReleaseEvent(QKeyEvent* e) override { Key(e, false); }
    bool focusNextPrevChild(bool) override { return false; }

  public:
    // A key pressed while a menu of the window has the keyboard.
    void KeyFromMenu(QKeyEvent* e, bool down) { Key(e, down); }

  private:
    void Key(QKeyEvent* e, bool down) {
        if (hwnd_ == 0)
            return;
        const WORD vk = VirtualKeyFromQt(e->key(), (e->modifiers() & Qt::KeypadModifier) != 0);
        if (vk == 0) {
            // A character with no key of its own still types.
            if (down && e->text().size() == 1 && e->text().at(0).unicode() <= 0xFF &&
                e->text().at(0).unicode() != 0)
                PostMessage(hwnd_, WM_CHAR, e->text().at(0).unicode(), 1);
            return;
        }
        KeyInfo info;
        info.shift = (e->modifiers() & Qt::ShiftModifier) != 0;
        info.control = (e->modifiers() & Qt::ControlModifier) != 0;
        info.alt = (e->modifiers() & Qt::AltModifier) != 0;
        if (down)
            info.text = e->text().toStdU16String();
        // F10 and Alt itself are system keys, as Alt+key is.
        const bool sys = (info.alt && !info.control) || vk == VK_F10 || vk == VK_MENU;
        const WORD msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
        PostKeyMessage(hwnd_, msg, vk, info);
        e->accept();
    }

    HWND hwnd_;
    ImageView image_;  // the window manager's backing image, not owned
};

// The application's style, but with no Alt navigation of the menu bar.
class NoAltNavigationStyle : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == QStyle::SH_MenuBar_AltKeyNavigation)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

class TopWindow : public QMainWindow {
  public:
    TopWindow(HWND hwnd, const ImageView& client)
        : hwnd_(hwnd), client_(new ClientArea(hwnd, client)) {
        setCentralWidget(client_);
        setAttribute(Qt::WA_DeleteOnClose, false);
    }
    HWND hwnd() const { return hwnd_; }
    ClientArea* client() const { return client_; }
    void Detach() {
        hwnd_ = 0;
        client_->Detach();
    }

    // The window's menus as they are now: the menu bar follows.
    void SetMenus(const WindowMenus& menus) {
        menus_ = menus;
        SyncMenus();
    }

    // The menu bar shows the window's menu and system menu as it was last
    // handed them.
    void SyncMenus() {
        if (hwnd_ == 0)
            return;
        // A copy: what the menus' signals do may hand over new ones meanwhile.
        const WindowMenus menus = menus_;
        if (menus.menu == 0 && menus.system == 0) {
            if (QMenuBar* bar = findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly))
                bar->hide();
            return;
        }
        QMenuBar* bar = menuBar();
        if (barStyle_ == nullptr) {
            // Alt belongs to the window's own menu mode, not to Qt's.
            barStyle_ = new NoAltNavigationStyle;
            barStyle_->setParent(bar);
            bar->setStyle(barStyle_);
        }
        bar->setNativeMenuBar(false);
        bar->show();
        if (menus.system != 0) {
            if (systemButton_ == nullptr) {
                systemButton_ = new QToolButton(bar);
                systemButton_->setPopupMode(QToolButton::InstantPopup);
                systemButton_->setAutoRaise(true);
                systemButton_->setIcon(ControlMenuIcon());
                systemButton_->setToolTip(QStringLiteral("System menu"));
                // A plain button, as the control menu always looked: no arrow.
                systemButton_->setStyleSheet(
                    QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
                systemMenu_ = new QMenu(systemButton_);
                WatchPopup(systemMenu_);
                systemButton_->setMenu(systemMenu_);
                QObject::connect(systemMenu_, &QMenu::aboutToShow, systemMenu_,
                                 [this] { MenuOpening(true, systemMenu_, 0, true); });
                bar->setCornerWidget(systemButton_, Qt::TopLeftCorner);
            }
            systemButton_->show();
            SyncLevel(systemMenu_, menus.systemRows, 0, menus.systemRows.size(), true, true);
        } else if (systemButton_ != nullptr) {
            systemButton_->hide();
        }
        SyncLevel(bar, menus.menuRows, 0, menus.menuRows.size(), false, true);
    }

    // Shows the window's menu mode: the menu it names open below its title,
    // its item highlighted; none once it has ended.
    void ShowMenuMode(const MenuMode& mode) {
        QMenu* wanted = nullptr;
        QPoint at;
        if (mode.active) {
            SyncMenus();
            QMenuBar* bar = findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
            if (mode.position < 0 && systemMenu_ != nullptr) {
                wanted = systemMenu_;
                at = systemButton_->mapToGlobal(QPoint(0, systemButton_->height()));
            } else if (bar != nullptr && mode.position >= 0 &&
                       mode.position < static_cast<int>(bar->actions().size())) {
                QAction* title = bar->actions()[mode.position];
                wanted = title->menu();
                at = bar->mapToGlobal(bar->actionGeometry(title).bottomLeft());
            }
        }
        if (modePopup_ != nullptr && modePopup_.data() != wanted) {
            QMenu* old = modePopup_.data();
            modePopup_ = nullptr;
            old->hide();
        }
        if (wanted == nullptr)
            return;
        if (modePopup_.data() != wanted) {
            modePopup_ = wanted;
            wanted->popup(at);
        }
        const QList<QAction*> items = wanted->actions();
        wanted->setActiveAction(mode.item >= 0 && mode.item < items.size() ? items[mode.item]
                                                                           : nullptr);
    }

  protected:
    // While the menu mode has a menu open, its keys are the menu mode's: they
    // reach it as key messages, as the window's own keys do.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (modePopup_ == nullptr || watched != modePopup_.data())
            return QMainWindow::eventFilter(watched, event);
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            client_->KeyFromMenu(static_cast<QKeyEvent*>(event), event->type() == QEvent::KeyPress);
            return true;
        }
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        return QMainWindow::eventFilter(watched, event);
    }

    void closeEvent(QCloseEvent* e) override {
        // The program decides: it gets WM_CLOSE and may keep the window.
        e->ignore();
        if (hwnd_ != 0)
            PostMessage(hwnd_, WM_CLOSE, 0, 0);
    }

  private:
    static QIcon ControlMenuIcon() {
        QPixmap pm(16, 16);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawRect(2, 6, 11, 3);
        return QIcon(pm);
    }

    // Makes the actions of `container` (the bar or a menu) follow the menu
    // whose rows are rows[begin, end), reusing what still fits so a menu on
    // the screen stays.
    void SyncLevel(QWidget* container, const std::vector<MenuRow>& rows, size_t begin, size_t end,
                   bool system, bool topLevel) {
        // The menu's own items (the first row's level); each popup's rows
        // follow its item.
        std::vector<size_t> items;
        for (size_t r = begin; r < end; ++r) {
            if (rows[r].level == rows[begin].level)
                items.push_back(r);
        }
        auto popupEnd = [&rows, end](size_t r) {
            size_t e = r + 1;
            while (e < end && rows[e].level > rows[r].level)
                ++e;
            return e;
        };
        const size_t count = items.size();
        QList<QAction*> actions = container->actions();
        size_t keep = 0;
        for (; keep < count && keep < static_cast<size_t>(actions.size()); ++keep) {
            const MenuRow& item = rows[items[keep]];
            QAction* a = actions[static_cast<qsizetype>(keep)];
            const bool separator = (item.flags & MF_SEPARATOR) != 0;
            if (a->isSeparator() != separator)
                break;
            const HMENU shownPopup = static_cast<HMENU>(a->property("zpopup").toUInt());
            if (shownPopup != item.popup)
                break;
        }
        for (qsizetype i = static_cast<qsizetype>(keep); i < actions.size(); ++i) {
            QAction* a = actions[i];
            container->removeAction(a);
            if (QMenu* sub = a->menu())
                sub->deleteLater();
            a->deleteLater();
        }
        for (size_t i = keep; i < count; ++i) {
            const MenuRow& item = rows[items[i]];
            QAction* a = nullptr;
            if (item.popup != 0) {
                auto* sub = new QMenu(container);
                a = sub->menuAction();
                a->setProperty("zpopup", static_cast<uint>(item.popup));
                const HMENU popup = item.popup;
                const int index = static_cast<int>(i);
                QObject::connect(sub, &QMenu::aboutToShow, sub,
                                 [this, sub, popup, index, topLevel, system] {
                                     MenuOpening(topLevel, sub, popup, system, index);
                                 });
            } else {
                a = new QAction(container);
                if (item.flags & MF_SEPARATOR)
                    a->setSeparator(true);
                QObject::connect(a, &QAction::triggered, a,
                                 [this, a, system] { Chosen(a, system); });
            }
            container->addAction(a);
            if (QMenu* sub = a->menu())
                WatchPopup(sub);
        }
        for (size_t i = 0; i < count; ++i) {
            const MenuRow& item = rows[items[i]];
            QAction* a = container->actions()[static_cast<qsizetype>(i)];
            if (item.flags & MF_SEPARATOR)
                continue;
            a->setText(ShownText(item.text));
            a->setProperty("zid", static_cast<uint>(item.id));
            a->setEnabled((item.flags & (MF_GRAYED | MF_DISABLED)) == 0);
            const bool checked = (item.flags & MF_CHECKED) != 0;
            a->setCheckable(checked);
            a->setChecked(checked);
            if (item.popup != 0)
                SyncLevel(a->menu(), rows, items[i] + 1, popupEnd(items[i]), system, false);
        }
    }

    void MenuOpening(bool topLevel, QMenu* menu, HMENU popup, bool system, int index = 0) {
        InHandler in;
        const HWND h = hwnd_;
        if (!IsWindow(h))
            return;
        // The menu mode opening a menu has sent its messages already.
        if (menu != nullptr && menu == modePopup_.data())
            return;
        if (topLevel)
            SendMessage(h, WM_INITMENU, system ? menus_.system : menus_.menu, 0);
        if (popup != 0 && IsWindow(h))
            SendMessage(h, WM_INITMENUPOPUP, popup, MAKELONG(index, system ? 1 : 0));
        if (IsWindow(h))
            SyncMenus();
    }

    void Chosen(QAction* a, bool system) {
        InHandler in;
        if (hwnd_ == 0)
            return;
        const WORD id = static_cast<WORD>(a->property("zid").toUInt());
        PostMessage(hwnd_, system ? WM_SYSCOMMAND : WM_COMMAND, id, 0);
        // Qt may have toggled a check mark: the model decides.
        SyncMenus();
    }

    // A menu that closes on its own (a click elsewhere, a choice by mouse)
    // ends the menu mode that opened it.
    void WatchPopup(QMenu* menu) {
        menu->installEventFilter(this);
        QObject::connect(menu, &QMenu::hovered, menu, [this, menu](QAction* action) {
            if (menu == modePopup_.data() && hwnd_ != 0)
                HighlightMenuModeItem(hwnd_, static_cast<int>(menu->actions().indexOf(action)));
        });
        QObject::connect(menu, &QMenu::aboutToHide, menu, [this, menu] {
            if (menu != modePopup_.data())
                return;
            modePopup_ = nullptr;
            InHandler in;
            if (hwnd_ != 0)
                LeaveMenuMode(hwnd_);
        });
    }

    HWND hwnd_;
    ClientArea* client_;
    WindowMenus menus_;  // as the window manager last handed them
    QToolButton* systemButton_ = nullptr;
    QMenu* systemMenu_ = nullptr;
    QPointer<QMenu> modePopup_;  // the menu the menu mode has open
    QStyle* barStyle_ = nullptr;
};

TopWindow* TopOf(HWND hwnd) {
    return dynamic_cast<TopWindow*>(QtWidget(hwnd));
}

}  // namespace

void MakeTopLevel(HWND hwnd, const TopLevelShown& shown) {
    if (!Running())
        return;
    auto* top = new TopWindow(hwnd, shown.client);
    SetWidget(hwnd, top);
    top->SetMenus(shown.menus);
    const QMenuBar* bar = top->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    const int barHeight = bar != nullptr && !bar->isHidden() ? bar->sizeHint().height() : 0;
    const QRect place = ToQRect(shown.place);
    top->resize(place.width(), place.height() + barHeight);
    if (shown.placed) {
        top->move(place.topLeft());
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // Centred on the screen, where it fits.
        const QRect avail = screen->availableGeometry();
        const int x = avail.x() + std::max(0, (avail.width() - top->width()) / 2);
        const int y = avail.y() + std::max(0, (avail.height() - top->height()) / 2);
        top->move(x, y);
    }
    ShowTitle(hwnd, shown.title);
    const QImage icon = ViewImage(shown.icon);
    if (!icon.isNull())
        top->setWindowIcon(QIcon(QPixmap::fromImage(icon)));
}

void DestroyTopLevel(HWND hwnd) {
    TopWindow* top = TopOf(hwnd);
    if (top == nullptr)
        return;
    SetWidget(hwnd, nullptr);
    top->Detach();
    top->hide();
    DoomedWidgets().emplace_back(top);
    FlushDestroyedWidgets();
}

void FlushDestroyedWidgets() {
    if (handlerDepth > 0)
        return;
    auto doomed = std::move(DoomedWidgets());
    DoomedWidgets().clear();
    for (QPointer<QWidget>& p : doomed)
        delete p.data();
    // Menus and actions a menu bar no longer shows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool IsTopLevelWidget(HWND hwnd) {
    return TopOf(hwnd) != nullptr;
}

void ShowTopLevel(HWND hwnd, int nCmdShow) {
    TopWindow* top = TopOf(hwnd);
    if (top == nullptr)
        return;
    switch (nCmdShow) {
        case SW_HIDE:
            top->hide();
            return;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
            top->showMinimized();
            return;
        case SW_SHOWMAXIMIZED:
            top->showMaximized();
            break;
        case SW_RESTORE:
            top->showNormal();
            break;
        default:
            top->show();
            break;
    }
    if (nCmdShow != SW_SHOWNOACTIVATE && nCmdShow != SW_SHOWNA) {
        top->raise();
        top->activateWindow();
        top->client()->setFocus();
    }
}

void ShowTitle(HWND hwnd, const std::string& title) {
    if (TopWindow* top = TopOf(hwnd))
        top->setWindowTitle(ShownText(title));
}

void SurfaceReplaced(HWND hwnd, const ImageView& client) {
    if (TopWindow* top = TopOf(hwnd))
        top->client()->SetImage(client);
}

void ShowSurface(HWND hwnd, const QRect& rect) {
    if (TopWindow* top = TopOf(hwnd))
        top->client()->update(rect);
}

QImage ClientImage(HWND hwnd) {
    TopWindow* top = TopOf(hwnd);
    return top != nullptr ? top->client()->Image() : QImage();
}

void ShowMenus(HWND hwnd, const WindowMenus& menus) {
    if (TopWindow* top = TopOf(hwnd))
        top->SetMenus(menus);
}

void ShowMenuMode(HWND hwnd, const MenuMode& mode) {
    if (TopWindow* top = TopOf(hwnd))
        top->ShowMenuMode(mode);
}

QSize WidgetSize(HWND hwnd) {
    QWidget* widget = QtWidget(hwnd);
    if (widget == nullptr || !Running())
        return QSize();
    return widget->size();
}

void FocusTopLevel(HWND hwnd) {
    if (TopWindow* top = TopOf(hwnd)) {
        top->activateWindow();
        top->client()->setFocus();
    }
}

}  // namespace zplatform::host
