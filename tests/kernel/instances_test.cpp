// Instance data of a previous instance, and procedure instances.
#include <cstring>

#include "kernel/kernel.h"
#include "kernel/testhooks.h"
#include "platform.h"
#include "windows.h"
#include <gtest/gtest.h>

namespace {

// Program data in the shape the programs keep it: fixed buffers at file scope.
char titleText[32] = "Zendry Cut File Utility";
// Left out of the ranges given to the capture, so asking for its bytes must fail.
char otherText[8] = "other";

BOOL FAR PASCAL SomeDialog(HWND, WORD, WORD, LONG) {
    return TRUE;
}

const ResourceModule kModule = {{"CUT", "test module", "", 2048, 4096, nullptr, 0},
                                nullptr,
                                0,
                                nullptr,
                                0,
                                nullptr,
                                0,
                                nullptr,
                                0,
                                nullptr,
                                0};

// Each test ends with a kernel reset, so captured instances and registered modules don't reach the
// next one.
class InstanceTest : public ::testing::Test {
  protected:
    void TearDown() override { zplatform::ResetKernel(); }
};

TEST_F(InstanceTest, GetInstanceDataCopiesThePreviousInstancesBytes) {
    // The bytes are taken at this call; clearing the buffer afterwards proves that what returns
    // comes from the capture.
    HANDLE prev =
        zplatform::testing::CapturePreviousInstance(&kModule, {{titleText, sizeof titleText}});
    ASSERT_NE(prev, 0);
    EXPECT_EQ(zplatform::ModuleOf(prev), &kModule);
    std::memset(titleText, 0, sizeof titleText);

    // The address in the running program both picks the captured bytes and receives them: offset 7
    // skips "Zendry ", and 3 bytes give "Cut".
    EXPECT_EQ(GetInstanceData(prev, titleText + 7, 3), 3);
    EXPECT_EQ(std::string(titleText + 7, 3), "Cut");
    // The captured text has spaces at 6 and 10, so zeros there show that exactly bytes 7 to 9 were
    // written.
    EXPECT_EQ(titleText[6], 0);
    EXPECT_EQ(titleText[10], 0);
    EXPECT_EQ(GetInstanceData(prev, titleText, sizeof titleText),
              static_cast<int16_t>(sizeof titleText));
    EXPECT_STREQ(titleText, "Zendry Cut File Utility");

    // Outside what was captured, or past its end: nothing is copied.
    std::strcpy(otherText, "mine");
    EXPECT_EQ(GetInstanceData(prev, otherText, sizeof otherText), 0);
    EXPECT_STREQ(otherText, "mine");
    // 30 + 4 = 34 runs past the 32 captured bytes; the request is refused whole, not cut down to
    // the 2 that exist.
    EXPECT_EQ(GetInstanceData(prev, titleText + 30, 4), 0);
    EXPECT_EQ(GetInstanceData(prev, titleText, -1), 0);
    EXPECT_EQ(GetInstanceData(prev, nullptr, 4), 0);
    // No previous instance, or a handle that is none.
    EXPECT_EQ(GetInstanceData(0, titleText, 4), 0);
    HANDLE mem = GlobalAlloc(GHND, 4);
    EXPECT_EQ(GetInstanceData(mem, titleText, 4), 0);
    // A registered module is a valid instance, yet it has no captured data to copy from.
    HANDLE plain = zplatform::RegisterModule(&kModule);
    EXPECT_EQ(GetInstanceData(plain, titleText, 4), 0);
    EXPECT_STREQ(titleText, "Zendry Cut File Utility");

    zplatform::ResetKernel();
    EXPECT_EQ(zplatform::ModuleOf(prev), nullptr);
    EXPECT_EQ(GetInstanceData(prev, titleText, 4), 0);
}

TEST_F(InstanceTest, ProcedureInstancesAreTheProceduresThemselves) {
    // The procedure comes back unchanged, so it can be compared and called directly; a null one
    // stays null.
    FARPROC p = MakeProcInstance(SomeDialog, 1);
    EXPECT_EQ(p, &SomeDialog);
    EXPECT_EQ(p(0, 0, 0, 0), TRUE);
    FreeProcInstance(p);
    EXPECT_EQ(MakeProcInstance(nullptr, 1), nullptr);
}

}  // namespace
