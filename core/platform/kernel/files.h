// The file table behind OpenFile and the _l* routines.
#ifndef ZENDRY_PLATFORM_KERNEL_FILES_H
#define ZENDRY_PLATFORM_KERNEL_FILES_H

#include <sys/types.h>

#include <cstddef>

namespace zplatform {

// open() with O_CLOEXEC added, tried again when a signal interrupts it. The
// descriptor, or -1 with errno.
int OpenRetrying(const char* path, int flags, mode_t mode = 0);

// Whether OpenFile and OpenFileBeside refuse, without opening it, an
// existing name that is not a regular file (off unless set; the windowed
// programs' start-up sets it).
void SetRegularFilesOnly(bool only);

// Closes every open file (Reset).
void CloseAllFiles();
// How many files are open.
size_t OpenFileCount();
// True when an open file's descriptor is fd.
bool IsOpenFileDescriptor(int fd);

}  // namespace zplatform

#endif  // ZENDRY_PLATFORM_KERNEL_FILES_H
