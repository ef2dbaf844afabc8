// The platform fixture and the message-box responder.
#include "platform.h"
#include "ztest.h"

namespace ztest {

void PlatformTest::SetUp() {
    zplatform::Reset();
}

void PlatformTest::TearDown() {
    zplatform::testing::SetDialogResponder(nullptr);
    zplatform::testing::SetMessageBoxResponder(nullptr);
    zplatform::Reset();
}

void BoxAnswers::Install() {
    zplatform::testing::SetMessageBoxResponder(
        [this](const zplatform::testing::MessageBoxCall& call) -> int16_t {
            boxes.push_back(call);
            if (answers.empty())
                return IDOK;
            int16_t a = answers.front();
            answers.pop_front();
            return a;
        });
}

}  // namespace ztest
