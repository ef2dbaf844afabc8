// Global memory seen from inside the platform: the drawing services use this
// to learn how many bytes may be read from a pointer into a global block, and
// to make a bitmap of a block's bytes without copying them.
#ifndef ZENDRY_PLATFORM_KERNEL_MEMORY_H
#define ZENDRY_PLATFORM_KERNEL_MEMORY_H

#include <cstddef>
#include <cstdint>
#include <memory>

namespace zplatform {

// True when p lies inside a global block that is currently locked; then
// *bytesFromP (when not null) receives the number of bytes from p to the
// block's end. False for any other pointer (an unlocked or freed block,
// memory that is not a global block).
bool GlobalBlockExtent(const void* p, size_t* bytesFromP);

// The n bytes at p, shared, when they lie inside one locked global block;
// null otherwise. They stay as they are for as long as the result lives:
// the block moves to a copy of them the next time it is locked from
// unlocked, and freeing the block leaves them to the result. Writes made
// through a pointer that was locked before this call, while that lock is
// still held, reach them too.
std::shared_ptr<const uint8_t> ShareGlobalBytes(const void* p, size_t n);

}  // namespace zplatform

#endif  // ZENDRY_PLATFORM_KERNEL_MEMORY_H
