// Fault injection seen from the services: each service that a test can make
// fail asks FaultHere once per call, before it does anything, and fails as
// the platform would when the answer is true. Outside test builds the
// answer is always false and costs nothing.
#ifndef ZENDRY_PLATFORM_KERNEL_FAULTS_H
#define ZENDRY_PLATFORM_KERNEL_FAULTS_H

#include "testhooks.h"

namespace zplatform {

using testing::FaultPoint;

#ifdef ZENDRY_TEST_BUILD
// Counts this call of point; true when it is the call a test chose to fail.
bool FaultHere(FaultPoint point);
#else
constexpr bool FaultHere(FaultPoint) {
    return false;
}
#endif

}  // namespace zplatform

#endif  // ZENDRY_PLATFORM_KERNEL_FAULTS_H
