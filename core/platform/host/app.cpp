// The host: starting Qt, the event loop the message queue waits in, the
// cursor shown, the session manager's question.
#include <QApplication>
#include <QCursor>
#include <QSessionManager>
#include <cstdlib>
#include <string>
#include <vector>

#include "../gdi/surface.h"
#include "../platform.h"
#include "dialogwidgets.h"
#include "host.h"

namespace zplatform {
namespace {

struct HostState {
    HostMode mode = HostMode::Console;
    bool started = false;
    // The argument list the programs read, and the copy Qt is given (Qt
    // takes its own options out of the list it is given).
    std::vector<std::string> args;
    std::vector<char*> argv;
    int qtArgc = 0;
    std::vector<std::string> qtArgs;
    std::vector<char*> qtArgv;
};

HostState& H() {
    static HostState h;
    return h;
}

bool EnvironmentSet(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && v[0] != '\0';
}

void SetArguments(int argc, char** argv) {
    HostState& h = H();
    h.args.clear();
    for (int i = 0; i < argc && argv != nullptr && i < 32767; ++i) {
        h.args.emplace_back(argv[i] ? argv[i] : "");
    }
    if (h.args.empty())
        h.args.emplace_back("");
    h.argv.clear();
    for (std::string& a : h.args)
        h.argv.push_back(a.data());
    h.argv.push_back(nullptr);
    __argc = static_cast<int16_t>(h.args.size());
    __argv = h.argv.data();
}

}  // namespace

bool DisplayAvailable() {
    return EnvironmentSet("DISPLAY") || EnvironmentSet("WAYLAND_DISPLAY") ||
           EnvironmentSet("QT_QPA_PLATFORM");
}

bool Start(int argc, char** argv, HostMode mode) {
    HostState& h = H();
    SetArguments(argc, argv);
    if (mode == HostMode::Console) {
        h.mode = HostMode::Console;
        h.started = true;
        return true;
    }
    if (!host::CanMakeWidgets()) {
        if (QCoreApplication::instance() != nullptr || !DisplayAvailable())
            return false;
        h.qtArgs = h.args;
        h.qtArgv.clear();
        for (std::string& a : h.qtArgs)
            h.qtArgv.push_back(a.data());
        h.qtArgv.push_back(nullptr);
        h.qtArgc = static_cast<int>(h.qtArgs.size());
        // Kept for the life of the process.
        auto* app = new QApplication(h.qtArgc, h.qtArgv.data());
        app->setQuitOnLastWindowClosed(false);
        QObject::connect(app, &QGuiApplication::commitDataRequest, [](QSessionManager& manager) {
            if (!manager.allowsInteraction())
                return;
            const bool mayEnd = QueryEndSession();
            manager.release();
            if (!mayEnd)
                manager.cancel();
        });
    }
    h.mode = HostMode::Windowed;
    h.started = true;
    return true;
}

HostMode Mode() {
    return H().mode;
}

namespace host {

bool Running() {
    return H().mode == HostMode::Windowed && CanMakeWidgets();
}

void ProcessEvents(bool wait) {
    if (!Running())
        return;
    FlushDestroyedWidgets();
    QCoreApplication::processEvents(wait ? QEventLoop::WaitForMoreEvents : QEventLoop::AllEvents);
    FlushDestroyedWidgets();
}

void ShowCursorShape(CursorShape shape) {
    if (!Running())
        return;
    Qt::CursorShape qt = Qt::ArrowCursor;
    switch (shape) {
        case CursorShape::Arrow:
            while (QGuiApplication::overrideCursor() != nullptr)
                QGuiApplication::restoreOverrideCursor();
            return;
        case CursorShape::None:
            qt = Qt::BlankCursor;
            break;
        case CursorShape::IBeam:
            qt = Qt::IBeamCursor;
            break;
        case CursorShape::Wait:
            qt = Qt::WaitCursor;
            break;
        case CursorShape::Cross:
            qt = Qt::CrossCursor;
            break;
    }
    if (QGuiApplication::overrideCursor() != nullptr)
        QGuiApplication::changeOverrideCursor(QCursor(qt));
    else
        QGuiApplication::setOverrideCursor(QCursor(qt));
}

void Beep() {
    if (Running())
        QApplication::beep();
}

QString ShownText(const std::string& text) {
    return TextFromAnsi(text.data(), static_cast<int>(text.size()));
}

}  // namespace host
}  // namespace zplatform
