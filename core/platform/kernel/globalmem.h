// The global heap behind GlobalAlloc and friends.
#ifndef ZENDRY_PLATFORM_KERNEL_GLOBALMEM_H
#define ZENDRY_PLATFORM_KERNEL_GLOBALMEM_H

#include <cstddef>

namespace zplatform {

// Frees every global block and restores the default ceiling (Reset).
void FreeAllGlobalBlocks();
// How many global blocks are live.
size_t GlobalBlockCount();

}  // namespace zplatform

#endif  // ZENDRY_PLATFORM_KERNEL_GLOBALMEM_H
