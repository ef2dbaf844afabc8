// The start-up that owns main: with no display it prints the program's text
// and ends with status 1 before WinMain; with one it hands WinMain the
// instance, the command line and the argument list.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

struct ProbeRun {
    std::string output;
    int status = -1;
};

ProbeRun RunProbe(const std::string& environment, const std::string& arguments) {
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                                environment + " '" STARTUP_PROBE "' " + arguments;
    ProbeRun run;
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr)
        return run;
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        run.output.append(buffer, n);
    const int status = pclose(p);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace

TEST(StartUp, WithoutAnyDisplayPrintsTheTextAndEndsWithStatusOne) {
    const ProbeRun run = RunProbe("", "a b");
    EXPECT_EQ(run.output, "The probe needs a display.\nSecond line.\n");
    EXPECT_EQ(run.status, 1);
}

TEST(StartUp, EmptyDisplayVariablesCountAsNoDisplay) {
    const ProbeRun run = RunProbe("DISPLAY= WAYLAND_DISPLAY=", "");
    EXPECT_EQ(run.output, "The probe needs a display.\nSecond line.\n");
    EXPECT_EQ(run.status, 1);
}

TEST(StartUp, WinMainGetsTheInstanceCommandLineAndArguments) {
    const ProbeRun run = RunProbe("QT_QPA_PLATFORM=offscreen", "pic 'c:\\pics\\a.b'");
    EXPECT_EQ(run.output,
              "instance=probe prev=0 show=1 cmdline=[pic c:\\pics\\a.b] argc=3 argv1=[pic] "
              "argv2=[c:\\pics\\a.b]\n");
    EXPECT_EQ(run.status, 7);
}
