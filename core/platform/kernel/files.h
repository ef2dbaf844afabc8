// The file table behind OpenFile and the _l* routines.
#ifndef ZENDRY_PLATFORM_KERNEL_FILES_H
#define ZENDRY_PLATFORM_KERNEL_FILES_H

#include <cstddef>

namespace zplatform {

// Closes every open file (Reset).
void CloseAllFiles();
// How many files are open.
size_t OpenFileCount();
// True when an open file's descriptor is fd.
bool IsOpenFileDescriptor(int fd);

}  // namespace zplatform

#endif  // ZENDRY_PLATFORM_KERNEL_FILES_H
