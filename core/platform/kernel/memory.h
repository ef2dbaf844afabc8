// Global memory seen from inside the platform: the drawing services use this
// to learn how many bytes may be read from a pointer into a global block.
#ifndef ZENDRY_PLATFORM_KERNEL_MEMORY_H
#define ZENDRY_PLATFORM_KERNEL_MEMORY_H

#include <cstddef>

namespace zplatform {

// True when p lies inside a global block that is currently locked; then
// *bytesFromP (when not null) receives the number of bytes from p to the
// block's end. False for any other pointer (an unlocked or freed block,
// memory that is not a global block).
bool GlobalBlockExtent(const void* p, size_t* bytesFromP);

}  // namespace zplatform

#endif  // ZENDRY_PLATFORM_KERNEL_MEMORY_H
