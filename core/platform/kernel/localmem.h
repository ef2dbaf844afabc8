// The local heap behind LocalAlloc and friends.
#ifndef ZENDRY_PLATFORM_KERNEL_LOCALMEM_H
#define ZENDRY_PLATFORM_KERNEL_LOCALMEM_H

#include <cstddef>

namespace zplatform {

// The bytes each local block costs beyond its size.
constexpr size_t kLocalBlockOverhead = 4;

// Sets the local heap's size; blocks already given stay (ResetKernel and
// module registration call this).
void SetLocalHeapSize(size_t bytes);
// Bytes of the local heap in use, overhead included.
size_t LocalHeapUsed();
// Frees every local block and the data segment's locks (Reset).
void FreeAllLocalBlocks();

}  // namespace zplatform

#endif  // ZENDRY_PLATFORM_KERNEL_LOCALMEM_H
