// The start-up both hosts share: the argument list the programs read, the
// character set of names, the mode.
#include "startup.h"

#include <unistd.h>

#include <cstdlib>
#include <utility>
#include <string>
#include <vector>

#include "surface.h"
#include "charset.h"
#include "dosnames.h"
#include "files.h"

namespace zplatform {
namespace {

struct StartState {
    HostMode mode = HostMode::Console;
    // The argument list the programs read.
    ArgumentList args;
};

StartState& S() {
    static StartState s;
    return s;
}

bool EnvironmentSet(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && v[0] != '\0';
}

// The arguments as the programs read them: in their character set, unless
// names are the host's own bytes (see SetNamesAreHostBytes). A windowed
// program's first argument, when it names a file, is that file's name as
// the programs know it (its alias where it has one), and the file's folder
// is entered, by its real name, when the name could not reach it from here.
void SetArguments(int argc, char** argv) {
    StartState& s = S();
    s.args.Assign(argc, argv, NameOfHostName);
    if (!NamesAreHostBytes() && s.args.Count() > 1 && argv[1] != nullptr) {
        ArgumentName file = DosNameOfArgument(argv[1]);
        if (file.folder.empty() || chdir(file.folder.c_str()) == 0) {
            s.args.strings[1] = std::move(file.name);
            s.args.pointers[1] = s.args.strings[1].data();
        }
    }
    __argc = static_cast<int16_t>(s.args.Count());
    __argv = s.args.Vector();
}

}  // namespace

void ArgumentList::Assign(int argc, char** argv, std::string (*convert)(std::string_view)) {
    strings.clear();
    for (int i = 0; i < argc && argv != nullptr && i < 32767; ++i) {
        const char* a = argv[i] ? argv[i] : "";
        strings.push_back(convert != nullptr ? convert(a) : std::string(a));
    }
    if (strings.empty())
        strings.emplace_back("");
    Point();
}

void ArgumentList::Append(std::string argument) {
    strings.push_back(std::move(argument));
    Point();
}

void ArgumentList::Point() {
    pointers.clear();
    for (std::string& a : strings)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
}

bool DisplayAvailable() {
    return EnvironmentSet("DISPLAY") || EnvironmentSet("WAYLAND_DISPLAY") ||
           EnvironmentSet("QT_QPA_PLATFORM");
}

void BeginStart(int argc, char** argv, HostMode mode) {
    // A console tool takes names from its shell and hands them back to the
    // file system as they came; the windowed programs see every name in
    // their own character set.
    SetNamesAreHostBytes(mode == HostMode::Console);
    // A windowed program has no use for a pipe or a device, and would wait
    // on one for a partner that never comes; the tool reads and writes them
    // on purpose.
    SetRegularFilesOnly(mode == HostMode::Windowed);
    SetArguments(argc, argv);
    (void)Display();
}

void SetMode(HostMode mode) {
    S().mode = mode;
}

HostMode Mode() {
    return S().mode;
}

}  // namespace zplatform
