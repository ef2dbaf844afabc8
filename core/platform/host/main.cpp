// The programs' start-up: owns main, starts the host, registers the
// program's resources as its instance, builds the argument list and calls
// WinMain. Started where there is no display at all, the program prints its
// outside-the-windowing-system text and ends with status 1.
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform.h"
#include "host.h"

namespace {

// The program as it was started, and the name its messages begin with.
const char* Started(int argc, char** argv) {
    return argc > 0 && argv[0] != nullptr && argv[0][0] != '\0' ? argv[0] : "program";
}
const char* ProgramName(int argc, char** argv) {
    const char* program = Started(argc, argv);
    const char* slash = std::strrchr(program, '/');
    return slash != nullptr ? slash + 1 : program;
}

}  // namespace

int main(int argc, char** argv) {
    zplatform::AnswerInfoOptions(argc, argv);
    // A write past a file-size limit is a short write that the program
    // reports as a full disk, not a signal that ends it.
    signal(SIGXFSZ, SIG_IGN);
    if (!zplatform::DisplayAvailable()) {
        // The program's own text, as it stands; then, for a person at a
        // terminal, what is missing and how the program can be started.
        const char* text = programResources.module.outsideWindowsText;
        if (text != nullptr)
            std::fputs(text, stdout);
        std::fflush(stdout);
        std::fprintf(stderr,
                     "%s: no X display (DISPLAY is not set): start it in a desktop session, or "
                     "without one under xvfb-run: xvfb-run %s\n",
                     ProgramName(argc, argv), Started(argc, argv));
        return 1;
    }
    if (!zplatform::Start(argc, argv, zplatform::HostMode::Windowed)) {
        const std::string& why = zplatform::host::StartFailure();
        std::fprintf(stderr, "%s: %s\n", ProgramName(argc, argv),
                     why.empty() ? "cannot reach the display" : why.c_str());
        return 1;
    }
    HANDLE hInstance = zplatform::RegisterModule(&programResources);
    if (hInstance == 0)
        return 1;

    // The command line: the arguments after the program's name, joined by
    // single spaces, as the programs read them (in their character set).
    std::string line;
    for (int i = 1; i < __argc; ++i) {
        if (i > 1)
            line += ' ';
        line += __argv[i];
    }
    std::vector<char> cmdLine(line.begin(), line.end());
    cmdLine.push_back('\0');
    return WinMain(hInstance, 0, cmdLine.data(), SW_SHOWNORMAL);
}
