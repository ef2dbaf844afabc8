/*
 * Replays an operation once for each service call its clean run made, with that call failing.
 * Every run follows the order prepare, ClearFaults, run, check, and the counts taken from the
 * clean run set how many failing runs follow. The fault state is shared by all runs, so it is
 * cleared between them.
 */
#include "faultwalk.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace faultwalk {

using namespace zplatform::testing;

const std::vector<FaultPoint> kKernelPoints = {
    FaultPoint::OpenFile,   FaultPoint::LRead,          FaultPoint::LWrite,
    FaultPoint::LClose,     FaultPoint::GlobalAlloc,    FaultPoint::GlobalLock,
    FaultPoint::LocalAlloc, FaultPoint::OpenFileBeside, FaultPoint::LCommit,
};
const std::vector<FaultPoint> kUserPoints = {
    FaultPoint::OpenClipboard,
    FaultPoint::GetClipboardData,
    FaultPoint::SetClipboardData,
    FaultPoint::CreateBitmap,
};

Counts Walk(const Operation& op, const std::vector<FaultPoint>& points) {
    Counts counts{};
    op.prepare();
    // Cleared after prepare, so the calls prepare makes are not counted.
    ClearFaults();
    op.run();
    for (FaultPoint p : points)
        counts[static_cast<size_t>(p)] = CallCount(p);
    {
        SCOPED_TRACE(op.name + ", no call failing");
        op.check(nullptr, 0);
    }

    std::string coverage = op.name + ":";
    for (FaultPoint p : points) {
        const long total = counts[static_cast<size_t>(p)];
        coverage += std::string(" ") + FaultPointName(p) + " " + std::to_string(total);
        for (long n = 1; n <= total; ++n) {
            SCOPED_TRACE(op.name + ", call " + std::to_string(n) + " of " + FaultPointName(p) +
                         " failing");
            op.prepare();
            ClearFaults();
            FailNthCall(p, n);
            op.run();
            // The run reached the call it was to fail.
            EXPECT_GE(CallCount(p), n);
            // Disarmed before check, whose own calls must not fail, but after CallCount has been
            // read.
            ClearFaults();
            op.check(&p, n);
            // A fatal assertion leaves only check itself, so the walk has to stop here.
            if (::testing::Test::HasFatalFailure())
                return counts;
        }
    }
    std::printf("calls walked: %s\n", coverage.c_str());
    return counts;
}

}  // namespace faultwalk
