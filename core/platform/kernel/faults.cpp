// Fault injection: a count of the calls of each service that can be made to
// fail, and the one call of each that a test chose to fail. The counts are
// atomic, so services called from several threads (cuttool's workers) are
// counted without a lock.
#include "faults.h"

#include <array>
#include <atomic>

#include "files.h"
#include "globalmem.h"
#include "localmem.h"

namespace zplatform {
namespace {

struct FaultCounters {
    std::array<std::atomic<long>, testing::kFaultPointCount> calls{};
    std::array<std::atomic<long>, testing::kFaultPointCount> failAt{};
};

FaultCounters& Counters() {
    static FaultCounters counters;
    return counters;
}

size_t Index(FaultPoint point) {
    size_t i = static_cast<size_t>(point);
    return i < static_cast<size_t>(testing::kFaultPointCount) ? i : 0;
}

}  // namespace

#ifdef ZENDRY_TEST_BUILD
bool FaultHere(FaultPoint point) {
    FaultCounters& c = Counters();
    size_t i = Index(point);
    long n = c.calls[i].fetch_add(1, std::memory_order_relaxed) + 1;
    return n == c.failAt[i].load(std::memory_order_relaxed);
}
#endif

namespace testing {

const char* FaultPointName(FaultPoint point) {
    static const char* const names[kFaultPointCount] = {
        "OpenFile",     "_lread",         "_lwrite",       "_lclose",          "GlobalAlloc",
        "GlobalLock",   "LocalAlloc",     "OpenClipboard", "GetClipboardData", "SetClipboardData",
        "CreateBitmap", "OpenFileBeside", "_lcommit",
    };
    return names[Index(point)];
}

void FailNthCall(FaultPoint point, long n) {
    Counters().failAt[Index(point)] = n > 0 ? n : 0;
}

long CallCount(FaultPoint point) {
    return Counters().calls[Index(point)];
}

void ClearFaults() {
    FaultCounters& c = Counters();
    for (size_t i = 0; i < c.calls.size(); ++i) {
        c.calls[i] = 0;
        c.failAt[i] = 0;
    }
}

KernelObjects CountKernelObjects() {
    return KernelObjects{OpenFileCount(), GlobalBlockCount(), LocalHeapUsed()};
}

}  // namespace testing
}  // namespace zplatform
