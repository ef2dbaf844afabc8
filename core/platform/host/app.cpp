// The host: starting Qt, the event loop the message queue waits in, the
// cursor shown, the session manager's question.
#include <QApplication>
#include <QCursor>
#include <QSessionManager>
#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "../platform.h"
#include "../startup.h"
#include "../user/hostcalls.h"
#include "dialogwidgets.h"
#include "host.h"

namespace zplatform {
namespace {

struct HostState {
    // The copy of the arguments Qt is given (Qt takes its own options out
    // of the list it is given).
    int qtArgc = 0;
    ArgumentList qtArgs;
};

HostState& H() {
    static HostState h;
    return h;
}

// Why the display cannot be reached; empty when it can (or when Qt is to
// use something other than an X server).
std::string& StartProblem() {
    static std::string problem;
    return problem;
}

// A connection to the X server made before Qt makes its own. It is held
// until Qt's is up: an X server resets when its last client goes, and for a
// moment then refuses whoever comes next.
class XProbe {
  public:
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    using Disconnect = void (*)(void*);

    XProbe() : library_(dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL)) {
        if (library_ == nullptr)
            return;
        connect_ = reinterpret_cast<Connect>(dlsym(library_, "xcb_connect"));
        hasError_ = reinterpret_cast<HasError>(dlsym(library_, "xcb_connection_has_error"));
        disconnect_ = reinterpret_cast<Disconnect>(dlsym(library_, "xcb_disconnect"));
    }
    ~XProbe() {
        if (connection_ != nullptr)
            disconnect_(connection_);
        if (library_ != nullptr)
            dlclose(library_);
    }
    XProbe(const XProbe&) = delete;
    XProbe& operator=(const XProbe&) = delete;

    // Why the display cannot be reached; empty when it can, or when there is
    // no library to ask (Qt's own plugin then says what is missing).
    std::string Problem(const char* display) {
        if (connect_ == nullptr || hasError_ == nullptr || disconnect_ == nullptr)
            return {};
        // A server that has just lost its last client resets and refuses
        // connections for a moment: a refusal is tried again for a second.
        int error = 1;
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            if (attempt > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            int screen = 0;
            connection_ = connect_(display, &screen);
            error = connection_ != nullptr ? hasError_(connection_) : 1;
            if (error != 1)
                break;  // connected, or an answer no retry changes
            if (connection_ != nullptr)
                disconnect_(connection_);
            connection_ = nullptr;
        }
        const std::string named = std::string("cannot open the display \"") + display + "\": ";
        switch (error) {
            case 0:
                return {};
            case 5:  // XCB_CONN_CLOSED_PARSE_ERR
                return named + "not a display name";
            case 6:  // XCB_CONN_CLOSED_INVALID_SCREEN
                return named + "the server has no such screen";
            default:
                return named + "no X server answers there, or it refused the connection";
        }
    }

  private:
    static constexpr int kAttempts = 10;

    void* library_;
    Connect connect_ = nullptr;
    HasError hasError_ = nullptr;
    Disconnect disconnect_ = nullptr;
    void* connection_ = nullptr;
};

// Qt ends the process when the X server it is pointed at does not answer,
// so the connection is tried first, the way Qt's X11 plugin makes it; the
// probe that made it is kept in *probe.
std::string XDisplayProblem(std::unique_ptr<XProbe>* probe) {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform != nullptr && platform[0] != '\0' && std::strncmp(platform, "xcb", 3) != 0)
        return {};
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0')
        return {};
    *probe = std::make_unique<XProbe>();
    return (*probe)->Problem(display);
}

}  // namespace

bool Start(int argc, char** argv, HostMode mode) {
    HostState& h = H();
    BeginStart(argc, argv, mode);
    if (mode == HostMode::Console) {
        // Nothing is shown; where Qt already runs (in tests) its fonts
        // still measure text.
        SetMode(HostMode::Console);
        SetDriver(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr
                      ? &QtDriver()
                      : &ConsoleDriver());
        return true;
    }
    if (!host::CanMakeWidgets()) {
        if (QCoreApplication::instance() != nullptr || !DisplayAvailable())
            return false;
        std::unique_ptr<XProbe> probe;
        StartProblem() = XDisplayProblem(&probe);
        if (!StartProblem().empty())
            return false;
        // Qt reads its own options from the arguments as the host gave them.
        h.qtArgs.Assign(argc, argv);
        h.qtArgc = h.qtArgs.Count();
        // Kept for the life of the process.
        auto* app = new QApplication(h.qtArgc, h.qtArgs.Vector());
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
    SetMode(HostMode::Windowed);
    SetDriver(&QtDriver());
    return true;
}

namespace host {

const std::string& StartFailure() {
    return StartProblem();
}

bool Running() {
    return Mode() == HostMode::Windowed && CanMakeWidgets();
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
