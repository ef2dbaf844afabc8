// The start-up that owns main: with no display it prints the program's text
// and ends with status 1 before WinMain; with one it hands WinMain the
// instance, the command line and the argument list.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct ProbeRun {
    std::string output;
    int status = -1;
};

// What the probe writes on standard output, or with `errors` on standard
// error (its standard output then goes nowhere).
ProbeRun RunProbe(const std::string& environment, const std::string& arguments,
                  bool errors = false) {
    const std::string command =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u ZENDRY_DISPLAY " + environment +
        " '" STARTUP_PROBE "' " + arguments + (errors ? " 2>&1 >/dev/null" : "");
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
              "argv2=[c:\\pics\\a.b] colors=16\n");
    EXPECT_EQ(run.status, 7);
}

// The arguments come in the programs' 8-bit set: what it lacks shows as '?'.
TEST(StartUp, ArgumentsArriveInTheProgramsCharacterSet) {
    const ProbeRun run = RunProbe("QT_QPA_PLATFORM=offscreen",
                                  "'\xC3\x9Cn\xC3\xAF"
                                  "code.cut' '\xE6\x97\xA5.cut'");
    EXPECT_EQ(run.output,
              "instance=probe prev=0 show=1 cmdline=[\xDCn\xEF"
              "code.cut ?.cut] argc=3 argv1=[\xDCn\xEF"
              "code.cut] argv2=[?.cut] colors=16\n");
}

// A first argument that names a file (a file manager's absolute path) leads
// the program to that file and no other: a sibling differing only in case
// is never taken for it, and a folder whose name the programs' set cannot
// hold is entered first.
TEST(StartUp, TheFirstArgumentNamingAFileOpensThatFile) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "zstartup-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = fs::canonical(pattern);
    const std::string cyrillic =
        "\xD0\x98\xD0\xB7\xD0\xBE\xD0\xB1\xD1\x80\xD0\xB0\xD0\xB6\xD0\xB5\xD0\xBD\xD0\xB8\xD1\x8F";
    const std::string cjk = "\xE6\x97\xA5\xE6\x9C\xAC";
    fs::create_directory(dir / cyrillic);
    fs::create_directory(dir / cjk);
    const struct {
        std::string file;
        const char* content;
    } cases[] = {
        {"photo.cut", "lower"},
        {"PHOTO.CUT", "upper"},
        {cyrillic + "/photo.cut", "cyrillic"},
        {cjk + "/" + cjk + ".cut", "cjk"},
    };
    for (const auto& c : cases)
        std::ofstream(dir / c.file) << c.content;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Quoted piece by piece: "'" + ... trips a false -Wrestrict in GCC
        // 12's optimiser.
        std::string quoted(1, '\'');
        quoted += (dir / c.file).string();
        quoted += '\'';
        const ProbeRun run = RunProbe("QT_QPA_PLATFORM=offscreen PROBE_OPENS=1", quoted);
        EXPECT_NE(run.output.find(std::string("\nopens=[") + c.content + "]\n"), std::string::npos)
            << run.output;
    }
    fs::remove_all(dir);
}

// A display that does not answer, or a name that is none: one line saying
// why, and status 1 (no abort, no core).
TEST(StartUp, AnUnreachableOrMalformedDisplayEndsWithOneLineAndStatusOne) {
    for (const char* display : {":9917", "unix:9918", "not a display"}) {
        SCOPED_TRACE(display);
        const ProbeRun run =
            RunProbe(std::string("DISPLAY='") + display + "'", "", /*errors=*/true);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output.find("startup_probe: cannot open the display \"" +
                                  std::string(display) + "\": "),
                  0u)
            << run.output;
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    }
}

// An unknown ZENDRY_DISPLAY is said once, naming the values taken; the
// display is then the default one.
TEST(StartUp, AnUnknownEmulatedDisplayIsReportedAndEgaUsed) {
    const ProbeRun errors = RunProbe("QT_QPA_PLATFORM=offscreen ZENDRY_DISPLAY=cga", "", true);
    EXPECT_NE(errors.output.find(
                  "startup_probe: ZENDRY_DISPLAY=cga is not one of ega, mono, vga256; using ega\n"),
              std::string::npos)
        << errors.output;
    EXPECT_EQ(errors.output.find("ZENDRY_DISPLAY", errors.output.find("ZENDRY_DISPLAY") + 1),
              std::string::npos);
    const ProbeRun run = RunProbe("QT_QPA_PLATFORM=offscreen ZENDRY_DISPLAY=cga", "");
    EXPECT_NE(run.output.find(" colors=16\n"), std::string::npos) << run.output;
    for (const char* known : {"ega", "MONO", "vga256", "''"}) {
        const ProbeRun quiet =
            RunProbe(std::string("QT_QPA_PLATFORM=offscreen ZENDRY_DISPLAY=") + known, "", true);
        EXPECT_EQ(quiet.output.find("ZENDRY_DISPLAY"), std::string::npos) << known;
    }
}
