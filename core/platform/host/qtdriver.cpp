// The Qt driver's table: the platform's plain calls turned into the Qt
// host's own (top-level windows, dialog widgets, message boxes, the
// clipboard), and the system font: its figures, measuring and drawing text.
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <unordered_map>

#include "charset.h"
#include "clipboard.h"
#include "dialogwidgets.h"
#include "host.h"
#include "qt.h"

namespace zplatform {

// Builds the one table of calls through which the platform reaches Qt, and keeps the record that
// ties window handles to widgets. Measuring and drawing both turn 8-bit text into Qt text and use
// the same shared font, so measured widths match what is painted. The text and screen calls first
// check for a GUI application and return a default or do nothing without one. The window files
// register and forget widgets with SetWidget, and QtWidget looks them up.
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

// Returned by value, so a caller can change its copy without altering the shared font.
QFont DialogFont() {
    return SystemFont();
}

QString TextFromAnsi(const char* text, int count) {
    if (text == nullptr)
        return QString();
    // A count of zero or more is taken as given and may run past a zero byte, so the caller must
    // have that many readable bytes.
    size_t n = count < 0 ? std::strlen(text) : static_cast<size_t>(count);
    QString out;
    out.reserve(static_cast<qsizetype>(n));
    // Each byte becomes exactly one QChar. The unsigned cast matters where char is signed: byte
    // 0xE9 is looked up as 233, not -23.
    for (size_t i = 0; i < n; ++i)
        out.append(
            QChar(static_cast<char16_t>(AnsiToUnicode(static_cast<unsigned char>(text[i])))));
    return out;
}

namespace {

// The cast also gives null when no application exists or when it is a plain QCoreApplication, so
// console runs count as having no GUI.
bool HaveGui() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// The widgets the driver made for windows: its own record, by handle.
std::unordered_map<HWND, QPointer<QWidget>>& Widgets() {
    // QPointer turns null when Qt deletes the widget, for instance along with its parent, so an
    // entry never dangles.
    static std::unordered_map<HWND, QPointer<QWidget>> widgets;
    return widgets;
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

// The pixels a text can touch: its cell joined with the ink, since slanted or overhanging glyphs
// may reach outside the cell. Empty text still yields a cell one pixel wide.
Rect TextArea(int x, int y, const char* text, int count) {
    if (!HaveGui())
        return Rect();
    const QString shown = TextFromAnsi(text, count);
    const QFontMetrics fm(SystemFont());
    const QRect cell(x, y, std::max(1, fm.horizontalAdvance(shown)), fm.height());
    // boundingRect is relative to the baseline, so it moves down by the ascent. With y 10 and
    // ascent 12 the baseline is 22, and ink starting at -10 has its top at 12.
    const QRect inked = cell.united(fm.boundingRect(shown).translated(x, y + fm.ascent()));
    return Rect{inked.x(), inked.y(), inked.width(), inked.height()};
}

// Here y is the top of the text cell, not the baseline. A null background leaves the pixels behind
// the glyphs as they are.
void DrawText(const Surface& target, const Rect& clip, int x, int y, const char* text, int count,
              Pixel color, const Pixel* background) {
    if (!HaveGui() || target.Null())
        return;
    // The image wraps the target's own pixels, so painting changes the surface directly. It is
    // declared before the painter because it must outlive it.
    QImage image = SurfaceImage(target);
    const QString shown = TextFromAnsi(text, count);
    const QFontMetrics fm(SystemFont());
    QPainter painter(&image);
    painter.setClipRect(ToQRect(clip));
    if (background != nullptr) {
        const QRect cell(x, y, std::max(1, fm.horizontalAdvance(shown)), fm.height());
        // fromRgb ignores the alpha byte, so a pixel value of 0x00FF0000 still fills as solid red.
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

    d.makeTopLevel = host::MakeTopLevel;
    d.destroyTopLevel = host::DestroyTopLevel;
    d.isTopLevel = host::IsTopLevelWidget;
    d.showTopLevel = host::ShowTopLevel;
    d.showTitle = host::ShowTitle;
    d.surfaceReplaced = host::SurfaceReplaced;
    d.showSurface = [](HWND h, const Rect& r) { host::ShowSurface(h, ToQRect(r)); };
    d.showMenus = host::ShowMenus;
    d.showMenuMode = host::ShowMenuMode;
    d.focusTopLevel = host::FocusTopLevel;
    d.widgetSize = [](HWND h) {
        const QSize s = host::WidgetSize(h);
        // A window without a widget gives QSize(), which is -1 by -1 and invalid; it becomes a
        // default Size so negative sizes don't reach the platform.
        return s.isValid() ? Size{s.width(), s.height()} : Size();
    };

    d.canMakeWidgets = [] { return host::CanMakeWidgets(); };
    d.makeDialog = [](HWND hDlg, HWND owner, const Rect& outer, int frame, const char* caption,
                      const char* name) {
        host::MakeDialogWidget(hDlg, owner, ToQRect(outer), frame, caption, name);
    };
    d.showDialog = host::ShowDialogWidget;
    d.destroyDialog = host::DestroyDialogWidget;
    d.makeControl = [](HWND control, HWND hDlg, const Rect& rect, const ControlShown& shown) {
        host::MakeControlWidget(control, hDlg, ToQRect(rect), shown);
    };
    d.showControlText = host::ShowControlText;
    d.showListItems = host::ShowListItems;
    d.showListInsert = host::ShowListInsert;
    d.showListSelection = host::ShowListSelection;
    d.showEnabled = host::ShowEnabled;
    d.focusControl = host::FocusControl;
    d.flushDestroyed = [] { host::FlushDestroyedWidgets(); };

    // The platform holds the box only as an opaque pointer; the two entries below turn it back
    // with FromHost before use.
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
    // Built at the first call and kept until the program ends, so the returned reference can be
    // stored.
    static const HostDriver driver = MakeQtDriver();
    return driver;
}

QWidget* QtWidget(HWND hwnd) {
    auto it = Widgets().find(hwnd);
    return it != Widgets().end() ? it->second.data() : nullptr;
}

// Records a widget without owning it; null forgets the handle. DestroyTopLevel relies on this to
// make lookups fail at once, while the widget itself may live on until running handlers finish.
void host::SetWidget(HWND hwnd, QWidget* widget) {
    auto& widgets = Widgets();
    // Entries whose widgets went with their dialog's go too.
    std::erase_if(widgets, [](const auto& entry) { return entry.second.isNull(); });
    if (widget != nullptr)
        widgets[hwnd] = widget;
    else
        widgets.erase(hwnd);
}

}  // namespace zplatform
