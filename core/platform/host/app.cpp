// The host: starting Qt, the event loop the message queue waits in, the
// cursor shown, the session manager's question.
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>
#include <QSessionManager>
#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform.h"
#include "startup.h"
#include "hostcalls.h"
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

// The value of an environment variable, empty when it is not set.
std::string Environment(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr ? v : "";
}

// The keys a plugin's metadata offers, lower-cased, when it is a platform
// plugin.
std::vector<std::string> PlatformKeys(const QJsonObject& meta) {
    std::vector<std::string> keys;
    if (!meta.value(QLatin1String("IID"))
             .toString()
             .contains(QLatin1String("QPlatformIntegrationFactoryInterface")))
        return keys;
    const QJsonArray names =
        meta.value(QLatin1String("MetaData")).toObject().value(QLatin1String("Keys")).toArray();
    for (const auto& name : names)
        keys.push_back(name.toString().toLower().toStdString());
    return keys;
}

// The folders Qt looks for platform plugins in: QT_QPA_PLATFORM_PLUGIN_PATH,
// then the platforms folder of each library path (its plugin folders and
// QT_PLUGIN_PATH).
QStringList PlatformFolders() {
    QStringList folders;
    const QString own = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
    if (!own.isEmpty())
        folders << own;
    for (const QString& path : QCoreApplication::libraryPaths())
        folders << path + QLatin1String("/platforms");
    return folders;
}

// The keys of the platform plugins this build's Qt would find (the plugins
// built in and those of every platform folder), lower-cased. Each plugin's
// metadata is read from its file without loading it.
std::set<std::string> BuildPlatforms() {
    std::set<std::string> keys;
    auto take = [&keys](const QJsonObject& meta) {
        for (std::string& key : PlatformKeys(meta))
            keys.insert(std::move(key));
    };
    for (const QStaticPlugin& plugin : QPluginLoader::staticPlugins())
        take(plugin.metaData());
    for (const QString& folder : PlatformFolders()) {
        const QDir dir(folder);
        for (const QString& file : dir.entryList(QDir::Files)) {
            QPluginLoader loader(dir.absoluteFilePath(file));
            take(loader.metaData());
        }
    }
    return keys;
}

// Whether the plugin file that Qt's own naming gives the platform `name`
// (libqNAME.so) is in a platform folder and offers it. The usual start asks
// only this: one plugin's metadata read instead of every platform plugin's.
bool NamedPluginOffers(const std::string& name) {
    const QString file =
        QLatin1String("/libq") + QString::fromStdString(name) + QLatin1String(".so");
    for (const QString& folder : PlatformFolders()) {
        if (!QFileInfo::exists(folder + file))
            continue;
        QPluginLoader loader(folder + file);
        const std::vector<std::string> keys = PlatformKeys(loader.metaData());
        if (std::find(keys.begin(), keys.end(), name) != keys.end())
            return true;
    }
    return false;
}

// The Wayland display Qt's plugin would connect to, and why it cannot be
// reached (empty when a compositor answers there).
std::string WaylandProblem(std::string* display) {
    *display = Environment("WAYLAND_DISPLAY");
    if (display->empty())
        *display = "wayland-0";
    std::string socketPath = *display;
    if (socketPath[0] != '/') {
        const std::string runtime = Environment("XDG_RUNTIME_DIR");
        if (runtime.empty())
            return "XDG_RUNTIME_DIR is not set";
        socketPath = runtime + "/" + socketPath;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath.size() >= sizeof address.sun_path)
        return "not a display name";
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return "no compositor answers there";
    const bool answered = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return answered ? "" : "no compositor answers there";
}

// The platform Qt is to start on, found before Qt starts, since Qt ends the
// process with an abort when the platform it is given cannot be used.
struct PlatformChoice {
    std::string entry;    // for Qt's -platform: a name and its options
    std::string problem;  // why none can be used (entry is then empty)
};

class PlatformChooser {
  public:
    explicit PlatformChooser(std::unique_ptr<XProbe>* probe) : probe_(probe) {}

    // Without a choice made (-platform NAME among the arguments, else
    // QT_QPA_PLATFORM: a list of entries separated by ';', the first that
    // can be used taken), the X display when DISPLAY names one, else the
    // Wayland display.
    PlatformChoice Choose(const std::string& requested) {
        PlatformChoice choice;
        std::vector<std::string> entries;
        if (requested.empty()) {
            entries.push_back(Environment("DISPLAY").empty() ? "wayland" : "xcb");
        } else {
            size_t start = 0;
            for (;;) {
                const size_t end = requested.find(';', start);
                const std::string entry = requested.substr(start, end - start);
                if (!entry.empty())
                    entries.push_back(entry);
                if (end == std::string::npos)
                    break;
                start = end + 1;
            }
        }
        bool wayland = false;
        for (const std::string& entry : entries) {
            std::string name = entry.substr(0, entry.find(':'));
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            wayland = wayland || name.rfind("wayland", 0) == 0;
            const std::string problem = Problem(name, requested.empty());
            if (problem.empty()) {
                choice.entry = entry;
                return choice;
            }
            if (choice.problem.empty())
                choice.problem = problem;
        }
        if (choice.problem.empty())
            choice.problem = "QT_QPA_PLATFORM names no platform";
        if (wayland)
            choice.problem += XWaylandNote(!requested.empty());
        return choice;
    }

  private:
    // Why the platform `name` cannot be used; empty when it can.
    std::string Problem(const std::string& name, bool chosenHere) {
        const bool wayland = name.rfind("wayland", 0) == 0;
        if (!Offered(name)) {
            if (wayland && chosenHere) {
                std::string display;
                WaylandProblem(&display);
                return "cannot open the Wayland display \"" + display +
                       "\": this build has no Wayland platform";
            }
            std::string known;
            for (const std::string& k : keys_)
                known += (known.empty() ? "" : ", ") + k;
            return "the Qt platform \"" + name + "\" is not in this build (it has " +
                   (known.empty() ? std::string("none") : known) + ")";
        }
        if (name == "xcb") {
            const std::string display = Environment("DISPLAY");
            if (display.empty())
                return "cannot open an X display: DISPLAY is not set";
            *probe_ = std::make_unique<XProbe>();
            return (*probe_)->Problem(display.c_str());
        }
        if (wayland) {
            std::string display;
            const std::string why = WaylandProblem(&display);
            if (!why.empty())
                return "cannot open the Wayland display \"" + display + "\": " + why;
        }
        return {};
    }

    // Whether this build's Qt has the platform `name`. Every plugin is read
    // only when the plugin named for it does not offer it (a build with
    // the platform built in, or under another file name) or when it is
    // missing, and the message lists what the build has.
    bool Offered(const std::string& name) {
        if (keys_.empty() && NamedPluginOffers(name))
            return true;
        if (keys_.empty())
            keys_ = BuildPlatforms();
        return keys_.count(name) != 0;
    }

    // What to say of Wayland when it failed: this build shows its windows
    // on Wayland through XWayland, which needs an X display.
    std::string XWaylandNote(bool requested) {
        const std::string display = Environment("DISPLAY");
        if (display.empty())
            return "; on Wayland the program shows its windows through XWayland, and DISPLAY is "
                   "not set";
        if (!probe_->get()) {
            *probe_ = std::make_unique<XProbe>();
            if (!(*probe_)->Problem(display.c_str()).empty())
                return "; on Wayland the program shows its windows through XWayland, and the X "
                       "display \"" +
                       display + "\" does not answer";
        }
        return std::string("; on Wayland the program shows its windows through XWayland: ") +
               (requested ? "leave QT_QPA_PLATFORM unset (or set it to xcb) " : "") +
               "to use the X display \"" + display + "\"";
    }

    std::unique_ptr<XProbe>* probe_;
    std::set<std::string> keys_;
};

// Fontconfig reads its configuration (some seventy files here) and its
// caches when the first font is asked for, which is when the first window
// is laid out. Begun on a thread of its own just before Qt starts on an X
// display, that is done while Qt connects to it, and the font database of
// Qt's X platform then finds it loaded. Only there: another platform (the
// tests' offscreen one) may use no fontconfig, or release what it loaded,
// and is left to do as it does. Fontconfig is in the process already, as
// Qt's; a build without it skips this. A process that ends early waits for
// the thread first.
void PreloadFontConfiguration() {
    using Init = int (*)();
    const auto init = reinterpret_cast<Init>(dlsym(RTLD_DEFAULT, "FcInit"));
    if (init == nullptr)
        return;
    static std::thread* loader = nullptr;  // kept to the end of the process
    loader = new std::thread(init);
    std::atexit([] { loader->join(); });
}

// The platform asked for: the last -platform NAME among the arguments Qt
// reads, else QT_QPA_PLATFORM; empty when neither chooses one.
std::string RequestedPlatform(int argc, char** argv) {
    std::string requested;
    for (int i = 1; i + 1 < argc; ++i)
        if (argv[i] != nullptr && std::strcmp(argv[i], "-platform") == 0 && argv[i + 1] != nullptr)
            requested = argv[i + 1];
    return requested.empty() ? Environment("QT_QPA_PLATFORM") : requested;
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
        // The X server's probe connection is held until Qt's own is up.
        std::unique_ptr<XProbe> probe;
        PlatformChooser chooser(&probe);
        const PlatformChoice platform = chooser.Choose(RequestedPlatform(argc, argv));
        StartProblem() = platform.problem;
        if (!StartProblem().empty())
            return false;
        // Qt reads its own options from the arguments as the host gave them,
        // and is given the platform that was found usable.
        h.qtArgs.Assign(argc, argv);
        h.qtArgs.Append("-platform");
        h.qtArgs.Append(platform.entry);
        h.qtArgc = h.qtArgs.Count();
        // A window's menu bar is always its own (the top-level window turns
        // the native one off); said before Qt starts, the first menu bar
        // is made without asking the session bus for a global menu.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
        if (QString::fromStdString(platform.entry)
                .startsWith(QLatin1String("xcb"), Qt::CaseInsensitive))
            PreloadFontConfiguration();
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
