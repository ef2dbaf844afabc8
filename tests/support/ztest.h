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
#include <functional>
#include <string>
#include <vector>

#include "cutfiles.h"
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

// Whether a folder's content `after` is `before` but for the file
// `written` (nullptr: none), which is there afterwards.
::testing::AssertionResult SameBut(Files before, Files after, const char* written);

// A write of a program onto a target (those of MakeTargetsThatRefuse), and
// what it should do: the texts of the boxes it shows, every question
// answered Yes, and the one file it writes (nullptr: nothing changes).
struct TargetCase {
    const char* what;
    const char* typed;  // the target's name, as typed in the program's dialog
    bool fullDisk;      // under a file-size limit of 4000 bytes
    std::vector<std::string> boxes;
    const char* written;
};
// Tries each case with `attempt`, which writes onto c.typed and returns the
// texts of the boxes shown, as a user without privileges (AsUnprivilegedUser),
// and checks each: its boxes, and that the folder `dir` changed only as
// far as the case says. Fails when the ids of that user could not be taken.
void ExpectTargets(const std::vector<TargetCase>& cases, const std::string& dir,
                   const std::function<std::vector<std::string>(const TargetCase&)>& attempt);

}  // namespace ztest

#endif  // ZENDRY_TESTS_SUPPORT_ZTEST_H
