// The platform fixture and the message-box responder.
#include <unistd.h>

#include "asuser.h"
#include "disklimit.h"
#include "platform.h"
#include "ztest.h"

namespace ztest {

void PlatformTest::SetUp() {
    zplatform::Reset();
}

void PlatformTest::TearDown() {
    // The responders may hold the address of the test object, which is destroyed soon after this,
    // so they are removed here.
    zplatform::testing::SetDialogResponder(nullptr);
    zplatform::testing::SetMessageBoxResponder(nullptr);
    zplatform::Reset();
}

void BoxAnswers::Install() {
    zplatform::testing::SetMessageBoxResponder(
        [this](const zplatform::testing::MessageBoxCall& call) -> int16_t {
            // The box is recorded before an answer is looked for, so it is kept even when the
            // queue is empty.
            boxes.push_back(call);
            if (answers.empty())
                return IDOK;
            int16_t a = answers.front();
            answers.pop_front();
            return a;
        });
}

::testing::AssertionResult SameBut(Files before, Files after, const char* written) {
    // A null name means nothing may change. Otherwise the named file must exist afterwards and is
    // left out of both maps, so it may be new or replaced while the rest must match.
    if (written != nullptr) {
        if (after.count(written) == 0)
            return ::testing::AssertionFailure() << written << " is not there: " << Describe(after);
        after.erase(written);
        before.erase(written);
    }
    if (after == before)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << Describe(after) << ", where there was " << Describe(before);
}

void ExpectTargets(const std::vector<TargetCase>& cases, const std::string& dir,
                   const std::function<std::vector<std::string>(const TargetCase&)>& attempt) {
    struct Seen {
        std::vector<std::string> boxes;
        Files before, after;
    };
    std::vector<Seen> seen;
    {
        // The attempts run as the unprivileged user, and the scope gives the ids back before any
        // result is judged.
        AsUnprivilegedUser user;
        ASSERT_TRUE(user.changed() || geteuid() != 0) << "the ids of nobody could not be taken";
        for (const TargetCase& c : cases) {
            Seen s;
            s.before = Snapshot(dir);
            if (c.fullDisk) {
                // The limit covers the attempt alone; it is lifted before the second snapshot.
                DiskLimit limit(4000);
                s.boxes = attempt(c);
            } else {
                s.boxes = attempt(c);
            }
            s.after = Snapshot(dir);
            seen.push_back(s);
        }
    }
    // The loop above adds one entry per case in order, so the same index pairs a case with its
    // result.
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(seen[i].boxes, cases[i].boxes);
        EXPECT_TRUE(SameBut(seen[i].before, seen[i].after, cases[i].written));
    }
}

}  // namespace ztest
