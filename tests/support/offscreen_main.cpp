// The program tests' main(): listing the tests needs no host; otherwise the
// platform's host starts (under the offscreen platform unless another is
// chosen) and every test runs inside it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>

#include "platform.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!zplatform::Start(argc, argv, zplatform::HostMode::Windowed)) {
        std::fprintf(stderr, "the platform's host did not start\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
