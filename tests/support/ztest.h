// Helpers shared by the program tests: a fixture that resets the platform
// around each test, a message-box responder that keeps every box shown and
// answers from a queue, and a scratch directory that is current while it
// lives. Linking ztestsupport_main adds a main() that starts the platform's
// host under the offscreen platform and runs every test.
#ifndef ZENDRY_TESTS_SUPPORT_ZTEST_H
#define ZENDRY_TESTS_SUPPORT_ZTEST_H

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <vector>

#include "scratchdir.h"
#include "testing.h"

namespace ztest {

// Resets the platform before each test; afterwards takes away the dialog
// and message-box responders and resets the platform again.
class PlatformTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
};

// Answers the message boxes shown while installed: each box is kept in
// `boxes`, and answered with the front of `answers` (IDOK once it is empty).
class BoxAnswers {
  public:
    // Makes this the platform's message-box responder.
    void Install();

    std::vector<zplatform::testing::MessageBoxCall> boxes;
    std::deque<int16_t> answers;
};

}  // namespace ztest

#endif  // ZENDRY_TESTS_SUPPORT_ZTEST_H
