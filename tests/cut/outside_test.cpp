// The programs started where there is no display they can use. With none
// at all each prints the text of its module properties and ends with
// status 1, without a window; with one it cannot reach (no X server, a
// Wayland display, a Qt platform the build lacks) it says why in one line
// on standard error and ends with status 1, never aborting.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Outcome {
    int status = -1;  // -1: ended by a signal (an abort dumps core)
    std::string out, err;
};

// Runs `program` under `env` (arguments of env(1)), for 20 seconds at most.
// Its standard error goes to a file of this process's own, since the tests
// of this program (and of other builds) run at the same time.
Outcome Start(const std::string& env, const std::string& program) {
    const std::string err =
        testing::TempDir() + "outside-stderr-" + std::to_string(getpid()) + ".txt";
    std::string command = "env " + env + " timeout 20 '" + program + "' somefile 2>'" + err + "'";
    Outcome o;
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr)
        return o;
    char buffer[256];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        o.out.append(buffer, n);
    int status = pclose(p);
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (FILE* f = fopen(err.c_str(), "r")) {
        while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
            o.err.append(buffer, n);
        fclose(f);
    }
    remove(err.c_str());
    return o;
}

struct Program {
    const char* path;
    const char* name;  // as it names itself
    const char* outsideText;
};

const std::vector<Program> kPrograms = {
    {CUT_EXE, "cut",
     "The Zendry Cut File Utility Version 1.20\nThis Utility requires Microsoft Windows.\n"},
#ifdef TIFF_EXE
    {TIFF_EXE, "tiff", nullptr},
#endif
};

// The program's own text stays as it is, on standard output; one line on
// standard error says what is missing and how to start the program.
TEST(OutsideWindows, PrintsItsTextAndEnds) {
    for (const Program& p : kPrograms) {
        SCOPED_TRACE(p.name);
        Outcome o = Start("-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM", p.path);
        EXPECT_EQ(o.status, 1);
        if (p.outsideText != nullptr) {
            EXPECT_EQ(o.out, p.outsideText);
        }
        EXPECT_FALSE(o.out.empty());
        EXPECT_EQ(o.err.rfind(std::string(p.name) + ": no X display", 0), 0u) << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
        for (const char* says : {"DISPLAY is not set", "desktop session", "xvfb-run"})
            EXPECT_NE(o.err.find(says), std::string::npos) << "\"" << says << "\" in: " << o.err;
        EXPECT_NE(o.err.find(std::string("xvfb-run ") + p.path), std::string::npos) << o.err;
    }
}

// A display the build cannot serve: one line that names the reason, status
// 1. Where the failure is Wayland's, the line says that the programs show
// their windows on Wayland through XWayland.
TEST(OutsideWindows, AnUnusableDisplayOrPlatformEndsWithOneLineAndStatusOne) {
    const std::string none = "-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ";
    struct Case {
        const char* what;
        std::string env;
        std::vector<std::string> says;  // each is in the line
    };
    const std::vector<Case> cases = {
        {"a Wayland display alone",
         none + "WAYLAND_DISPLAY=wayland-0",
         {"Wayland display \"wayland-0\"", "XWayland", "DISPLAY is not set"}},
        {"a Wayland platform chosen",
         none + "QT_QPA_PLATFORM=wayland",
         {"\"wayland\"", "XWayland", "DISPLAY is not set"}},
        {"a platform of no build",
         none + "QT_QPA_PLATFORM=nosuchplatform",
         {"the Qt platform \"nosuchplatform\" is not in this build", "xcb"}},
        {"a list none of which serves",
         none + "'QT_QPA_PLATFORM=wayland;xcb'",
         {"\"wayland\"", "DISPLAY is not set"}},
        {"X chosen without an X display", none + "QT_QPA_PLATFORM=xcb", {"DISPLAY is not set"}},
    };
    for (const Program& p : kPrograms) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(p.name) + ": " + c.what);
            Outcome o = Start(c.env, p.path);
            EXPECT_EQ(o.status, 1) << o.err;
            EXPECT_EQ(o.err.rfind(std::string(p.name) + ": ", 0), 0u) << o.err;
            EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
            for (const std::string& s : c.says)
                EXPECT_NE(o.err.find(s), std::string::npos) << "\"" << s << "\" in: " << o.err;
        }
    }
}

}  // namespace
