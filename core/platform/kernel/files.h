// The file table behind OpenFile and the _l* routines.
#ifndef ZENDRY_PLATFORM_KERNEL_FILES_H
#define ZENDRY_PLATFORM_KERNEL_FILES_H

#include <cstddef>

namespace zplatform {

// Closes every open file (Reset).
void CloseAllFiles();
// How many files are open.
size_t OpenFileCount();

}  // namespace zplatform

#endif  // ZENDRY_PLATFORM_KERNEL_FILES_H
