// The fault injection itself: only the chosen call fails, it fails as the
// platform fails, and a reset starts the counts again.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/testhooks.h"
#include "scratchdir.h"
#include "windows.h"

using namespace zplatform::testing;

namespace {

// Gives each test a freshly reset kernel and a six-byte data.bin. The member dir is constructed
// before SetUp runs, and the relative name data.bin lands in that directory, where the commit test
// lists it.
class FaultInjection : public ::testing::Test {
  protected:
    void SetUp() override {
        zplatform::ResetKernel();
        std::FILE* f = std::fopen("data.bin", "wb");
        std::fputs("abcdef", f);
        std::fclose(f);
    }
    // A fault still armed or a call count must not pass to the next test.
    void TearDown() override { zplatform::ResetKernel(); }
    ztest::ScratchDir dir{"zfaults"};
};

TEST_F(FaultInjection, OnlyTheChosenCallFails) {
    OFSTRUCT of;
    HFILE h = OpenFile("DATA.BIN", &of, OF_READ);
    ASSERT_NE(h, HFILE_ERROR);
    // Of three two-byte reads, the first takes "ab", the second fails and the third must take
    // "cd".
    FailNthCall(FaultPoint::LRead, 2);
    char b[2];
    EXPECT_EQ(_lread(h, b, 2), 2);
    EXPECT_EQ(_lread(h, b, 2), static_cast<WORD>(-1));
    // The failed call moved nothing: the next one reads on from "cd".
    EXPECT_EQ(_lread(h, b, 2), 2);
    EXPECT_EQ(b[0], 'c');
    // The failed read is counted too, which makes three; OpenFile is counted although no fault was
    // set on it.
    EXPECT_EQ(CallCount(FaultPoint::LRead), 3);
    EXPECT_EQ(CallCount(FaultPoint::OpenFile), 1);

    // A failed close still closes the file.
    FailNthCall(FaultPoint::LClose, 1);
    EXPECT_EQ(_lclose(h), HFILE_ERROR);
    EXPECT_EQ(CountKernelObjects().openFiles, 0u);
    // This failure is not the injected one, which is spent: the handle is already closed.
    EXPECT_EQ(_lclose(h), HFILE_ERROR);
}

TEST_F(FaultInjection, EachServiceFailsAsThePlatformDoes) {
    OFSTRUCT of;
    FailNthCall(FaultPoint::OpenFile, 1);
    EXPECT_EQ(OpenFile("DATA.BIN", &of, OF_READ), HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, 5);
    // A fault hits one call only, so this open succeeds without a reset in between.
    HFILE h = OpenFile("NEW.BIN", &of, OF_CREATE | OF_WRITE);
    ASSERT_NE(h, HFILE_ERROR);
    FailNthCall(FaultPoint::LWrite, 1);
    EXPECT_EQ(_lwrite(h, "xy", 2), static_cast<WORD>(-1));
    EXPECT_EQ(_lwrite(h, "xy", 2), 2);
    EXPECT_EQ(_lclose(h), 0);

    FailNthCall(FaultPoint::GlobalAlloc, 1);
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 16), 0);
    HANDLE g = GlobalAlloc(GMEM_MOVEABLE, 16);
    ASSERT_NE(g, 0);
    FailNthCall(FaultPoint::GlobalLock, 1);
    EXPECT_EQ(GlobalLock(g), nullptr);
    // The failed lock took no lock: one unlock after one lock ends it.
    ASSERT_NE(GlobalLock(g), nullptr);
    // GlobalUnlock returns FALSE once the lock count is zero. Had the failed lock counted, two
    // locks would be held here and this unlock would return TRUE.
    EXPECT_EQ(GlobalUnlock(g), FALSE);
    EXPECT_EQ(GlobalUnlock(g), FALSE);
    EXPECT_EQ(GlobalFree(g), 0);

    FailNthCall(FaultPoint::LocalAlloc, 1);
    EXPECT_EQ(LocalAlloc(LMEM_ZEROINIT, 8), 0);
    HANDLE l = LocalAlloc(LMEM_ZEROINIT, 8);
    EXPECT_NE(l, 0);
    LocalFree(l);
    EXPECT_EQ(CountKernelObjects(), (KernelObjects{0, 0, 0}));
}

// A failed commit leaves the name as it was and nothing beside it.
TEST_F(FaultInjection, AFailedCommitKeepsTheName) {
    OFSTRUCT of;
    FailNthCall(FaultPoint::OpenFileBeside, 1);
    EXPECT_EQ(OpenFileBeside("DATA.BIN", &of), HFILE_ERROR);
    HFILE h = OpenFileBeside("DATA.BIN", &of);
    ASSERT_NE(h, HFILE_ERROR);
    EXPECT_EQ(_lwrite(h, "new", 3), 3);
    FailNthCall(FaultPoint::LCommit, 1);
    // The failed commit also closes the handle, so no _lclose follows.
    EXPECT_EQ(_lcommit(h), HFILE_ERROR);
    EXPECT_EQ(CountKernelObjects().openFiles, 0u);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    // Comparing the whole listing catches both a leftover second file and a missing data.bin.
    EXPECT_EQ(names, std::vector<std::string>{"data.bin"});
    std::FILE* f = std::fopen("data.bin", "rb");
    // Two bytes larger than the expected text: the zeros end the string for the comparison, and a
    // file that had grown would read as more than 6.
    char text[8] = {};
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fread(text, 1, sizeof text, f), 6u);
    std::fclose(f);
    EXPECT_STREQ(text, "abcdef");
}

TEST_F(FaultInjection, AResetDisarmsAndStartsTheCountsAgain) {
    // One call is made before the reset and two after it. If the old count survived, the first of
    // those two would fail as call 2; if only the fault survived, the second would.
    FailNthCall(FaultPoint::GlobalAlloc, 2);
    HANDLE g = GlobalAlloc(GMEM_MOVEABLE, 16);
    EXPECT_NE(g, 0);
    zplatform::ResetKernel();
    EXPECT_EQ(CallCount(FaultPoint::GlobalAlloc), 0);
    EXPECT_NE(GlobalAlloc(GMEM_MOVEABLE, 16), 0);
    EXPECT_NE(GlobalAlloc(GMEM_MOVEABLE, 16), 0);
    EXPECT_EQ(CallCount(FaultPoint::GlobalAlloc), 2);
}

}  // namespace
