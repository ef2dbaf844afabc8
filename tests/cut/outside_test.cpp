// The program started where there is no display at all: it prints the text
// of its module properties and ends with status 1, without a window.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

TEST(OutsideWindows, PrintsItsTextAndEnds) {
    std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ") +
                          "timeout 20 '" CUT_EXE "' somefile 2>/dev/null";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buffer[256];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    int status = pclose(p);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(
        out,
        "The Zendry Cut File Utility Version 1.20\nThis Utility requires Microsoft Windows.\n");
}

}  // namespace
