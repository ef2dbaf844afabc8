// The time a batch's summary gives: tenths of a second under a minute,
// then minutes and seconds (rounded), then hours and whole minutes, never a
// "60" in the lower unit.
#include <gtest/gtest.h>

#include <string>

#include "batch_run.h"

namespace {

TEST(BatchProgressTest, TheSummarysDuration) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0.0, "0.0 s"},
        {-0.2, "0.0 s"},
        {0.04, "0.0 s"},
        {1.25, "1.2 s"},
        {12.4, "12.4 s"},
        {59.94, "59.9 s"},
        {59.96, "1 min 00 s"},
        {65.4, "1 min 05 s"},
        {119.6, "2 min 00 s"},
        {3599.4, "59 min 59 s"},
        {3599.6, "1 h 00 min"},
        {3600.0 + 7 * 60 + 59, "1 h 07 min"},
        {25 * 3600.0, "25 h 00 min"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cuttool::Progress::Duration(c.seconds), c.text) << c.seconds;
}

}  // namespace
