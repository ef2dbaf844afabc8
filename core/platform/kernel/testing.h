// Hooks for the kernel services' tests and for program tests that start a
// later instance.
#ifndef ZENDRY_PLATFORM_KERNEL_TESTING_H
#define ZENDRY_PLATFORM_KERNEL_TESTING_H

#include <cstddef>
#include <initializer_list>
#include <utility>

#include "../resources.h"

namespace zplatform::testing {

// Registers an instance of module that stands for a previous instance, and
// keeps a copy of the given ranges of program data as they are now.
// GetInstanceData(handle, p, n) then copies from that copy when [p, p+n)
// lies inside one range. 0 when module is null.
HANDLE CapturePreviousInstance(const ResourceModule* module,
                               std::initializer_list<std::pair<const void*, size_t>> dataRanges);

// The largest global block GlobalAlloc gives (1 GiB unless set; ResetKernel
// restores it).
void SetGlobalCeiling(DWORD bytes);

}  // namespace zplatform::testing

#endif  // ZENDRY_PLATFORM_KERNEL_TESTING_H
