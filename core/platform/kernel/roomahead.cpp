// Room on the disk asked for ahead of a large new file's writes.
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>

#include "hostfiles.h"

namespace zplatform {
namespace {

// Room is asked for once a file passes kFirstBytes, kStep at a time.
constexpr long long kFirstBytes = 1 << 20;
constexpr long long kStep = 8 << 20;

// Whether fd writes a file kept in memory, whose pages a request for room
// would only take early.
bool InMemory(int fd) {
    struct statfs fs;
    return fstatfs(fd, &fs) == 0 &&
           (fs.f_type == TMPFS_MAGIC || fs.f_type == static_cast<decltype(fs.f_type)>(RAMFS_MAGIC));
}

}  // namespace

void RoomAhead::Before(int fd, long long at, size_t count) {
    const long long reach = at + static_cast<long long>(count);
    if (stopped_ || reach <= end_ || reach <= kFirstBytes)
        return;
    if (end_ == 0 && InMemory(fd)) {
        stopped_ = true;
        return;
    }
    const long long from = at > end_ ? at : end_;
    const long long length = reach - from + kStep;
    int done;
    do
        done = fallocate(fd, FALLOC_FL_KEEP_SIZE, from, length);
    while (done != 0 && errno == EINTR);
    if (done != 0) {
        // Whatever was found before the refusal lies beyond the end and is
        // given back with the rest.
        stopped_ = true;
        end_ = from + length;
        return;
    }
    end_ = from + length;
}

void RoomAhead::GiveBack(int fd) {
    if (end_ == 0)
        return;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size < end_) {
        int done;
        do
            done = ftruncate(fd, st.st_size);
        while (done != 0 && errno == EINTR);
    }
    end_ = 0;
}

}  // namespace zplatform
