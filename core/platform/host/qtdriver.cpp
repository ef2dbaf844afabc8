// The Qt driver's table: the platform's plain calls turned into the Qt
// host's own (top-level windows, dialog widgets, message boxes, the
// clipboard), and the system font: its figures, measuring and drawing text.
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "../kernel/charset.h"
#include "clipboard.h"
#include "dialogwidgets.h"
#include "host.h"
#include "qt.h"

namespace zplatform {

const QFont& SystemFont() {
    static const QFont font = [] {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(13);
        f.setStyleHint(QFont::SansSerif);
        f.setWeight(QFont::Normal);
        return f;
    }();
    return font;
}

QFont DialogFont() {
    return SystemFont();
}

QString TextFromAnsi(const char* text, int count) {
    if (text == nullptr)
        return QString();
    size_t n = count < 0 ? std::strlen(text) : static_cast<size_t>(count);
    QString out;
    out.reserve(static_cast<qsizetype>(n));
    for (size_t i = 0; i < n; ++i)
        out.append(
            QChar(static_cast<char16_t>(AnsiToUnicode(static_cast<unsigned char>(text[i])))));
    return out;
}

namespace {

bool HaveGui() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

Window* W(HWND hwnd) {
    return FindWindow(hwnd);
}

Size ScreenSize() {
    if (HaveGui()) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QSize s = screen->size();
            return Size{s.width(), s.height()};
        }
    }
    return Size();
}

FontFigures Figures() {
    if (!HaveGui())
        return FontFigures{};  // no fonts without a display: fixed figures
    const QFontMetrics fm(SystemFont());
    FontFigures f;
    f.ascent = fm.ascent();
    f.descent = fm.descent();
    f.leading = fm.leading();
    f.averageWidth = fm.averageCharWidth();
    f.maxWidth = fm.maxWidth();
    return f;
}

int TextWidth(const char* text, int count) {
    if (!HaveGui())
        return 0;
    return QFontMetrics(SystemFont()).horizontalAdvance(TextFromAnsi(text, count));
}

Rect TextArea(int x, int y, const char* text, int count) {
    if (!HaveGui())
        return Rect();
    const QString shown = TextFromAnsi(text, count);
    const QFontMetrics fm(SystemFont());
    const QRect cell(x, y, std::max(1, fm.horizontalAdvance(shown)), fm.height());
    const QRect inked = cell.united(fm.boundingRect(shown).translated(x, y + fm.ascent()));
    return Rect{inked.x(), inked.y(), inked.width(), inked.height()};
}

void DrawText(const Surface& target, const Rect& clip, int x, int y, const char* text, int count,
              Pixel color, const Pixel* background) {
    if (!HaveGui() || target.Null())
        return;
    QImage image = SurfaceImage(target);
    const QString shown = TextFromAnsi(text, count);
    const QFontMetrics fm(SystemFont());
    QPainter painter(&image);
    painter.setClipRect(ToQRect(clip));
    if (background != nullptr) {
        const QRect cell(x, y, std::max(1, fm.horizontalAdvance(shown)), fm.height());
        painter.fillRect(cell, QColor::fromRgb(*background));
    }
    painter.setFont(SystemFont());
    painter.setPen(QColor::fromRgb(color));
    painter.drawText(x, y + fm.ascent(), shown);
}

HostDriver MakeQtDriver() {
    HostDriver d{};
    d.name = "qt";
    d.running = [] { return host::Running(); };
    d.processEvents = [](bool wait) { host::ProcessEvents(wait); };
    d.screenSize = ScreenSize;
    d.showCursorShape = [](CursorShape shape) { host::ShowCursorShape(shape); };
    d.beep = [] { host::Beep(); };

    d.makeTopLevel = [](HWND h, const Rect& place, bool placed) {
        host::MakeTopLevel(W(h), ToQRect(place), placed);
    };
    d.destroyTopLevel = [](HWND h) { host::DestroyTopLevel(W(h)); };
    d.isTopLevel = [](HWND h) { return host::IsTopLevelWidget(W(h)); };
    d.showTopLevel = [](HWND h, int nCmdShow) { host::ShowTopLevel(W(h), nCmdShow); };
    d.showTitle = [](HWND h) { host::ShowTitle(W(h)); };
    d.showIcon = [](HWND h) { host::ShowIcon(W(h)); };
    d.showSurface = [](HWND h, const Rect& r) { host::ShowSurface(W(h), ToQRect(r)); };
    d.menuChanged = [](HMENU m) { host::MenuChanged(m); };
    d.menuBarChanged = [](HWND h) { host::MenuBarChanged(W(h)); };
    d.showMenuMode = [](HWND h) { host::ShowMenuMode(W(h)); };
    d.focusTopLevel = [](HWND h) { host::FocusTopLevel(W(h)); };
    d.widgetSize = [](HWND h) {
        const QSize s = host::WidgetSize(W(h));
        return s.isValid() ? Size{s.width(), s.height()} : Size();
    };

    d.canMakeWidgets = [] { return host::CanMakeWidgets(); };
    d.makeDialog = [](HWND hDlg, HostWidget* owner, const Rect& outer, int frame,
                      const char* caption) {
        return AsHostWidget(host::MakeDialogWidget(hDlg, reinterpret_cast<QWidget*>(owner),
                                                   ToQRect(outer), frame, caption));
    };
    d.showDialog = [](HostWidget* w) { host::ShowDialogWidget(reinterpret_cast<QWidget*>(w)); };
    d.destroyDialog = [](HostWidget* w) {
        host::DestroyDialogWidget(reinterpret_cast<QWidget*>(w));
    };
    d.makeControl = [](HWND control, HostWidget* dialog, const Rect& rect) {
        return AsHostWidget(
            host::MakeControlWidget(W(control), reinterpret_cast<QWidget*>(dialog), ToQRect(rect)));
    };
    d.showControlText = [](HWND h) { host::ShowControlText(W(h)); };
    d.showListItems = [](HWND h) { host::ShowListItems(W(h)); };
    d.showListInsert = [](HWND h, int index) { host::ShowListInsert(W(h), index); };
    d.showListSelection = [](HWND h) { host::ShowListSelection(W(h)); };
    d.showEnabled = [](HWND h) { host::ShowEnabled(W(h)); };
    d.focusControl = [](HWND h) { host::FocusControl(W(h)); };
    d.flushDestroyed = [] { host::FlushDestroyedWidgets(); };

    d.showMessageBox = [](const MessageBoxRequest& request) {
        return reinterpret_cast<HostMessageBox*>(host::ShowMessageBox(request));
    };
    d.messageBoxAnswer = [](HostMessageBox* box) {
        return host::MessageBoxAnswer(host::FromHost(box));
    };
    d.closeMessageBox = [](HostMessageBox* box) { host::CloseMessageBox(host::FromHost(box)); };

    d.hasFonts = HaveGui;
    d.fontFigures = Figures;
    d.textWidth = TextWidth;
    d.textArea = TextArea;
    d.drawText = DrawText;

    d.clipboardReachable = host::ClipboardReachable;
    d.clipboardContent = host::ClipboardContentNow;
    d.clipboardClear = host::ClipboardClear;
    d.clipboardPutImage = host::ClipboardPutImage;
    d.clipboardOffersImage = host::ClipboardOffersImage;
    d.clipboardReadImage = host::ClipboardReadImage;
    return d;
}

}  // namespace

const HostDriver& QtDriver() {
    static const HostDriver driver = MakeQtDriver();
    return driver;
}

}  // namespace zplatform
