// The converter's start-up, run as a program: a file-size limit makes a
// write short, never ends the program with a signal.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "tifftest.h"

using namespace tifftest;

namespace {

TEST(TiffStartup, AFileSizeLimitDoesNotEndTheProgramWithASignal) {
    ScratchDir dir;
    // Without a display the program prints its text to standard output, a
    // file here that may not grow at all.
    std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ") +
                          "sh -c 'ulimit -f 0 && exec \"$0\" > out.txt' '" + TIFF_EXE + "'";
    int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw)) << "ended by signal " << (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
    EXPECT_EQ(WEXITSTATUS(raw), 1);
    EXPECT_TRUE(ReadBytes("out.txt").empty());
}

}  // namespace
