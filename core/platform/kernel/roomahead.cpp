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

// Whether the file fd writes is on a file system whose writes gain from
// room asked for ahead: ext4, which otherwise reserves a large file's room
// page by page as it is written (an 84 MB file in 64 KiB pieces: 26 ms
// without, 18 ms with). XFS and btrfs find room for writes well on their
// own and lose by it (XFS 9-10 ms without, 22-71 ms with), and a file
// system in memory has its pages taken early for nothing.
bool Gains(int fd) {
    struct statfs fs;
    return fstatfs(fd, &fs) == 0 && fs.f_type == EXT4_SUPER_MAGIC;
}

}  // namespace

void RoomAhead::Before(int fd, long long at, size_t count) {
    const long long reach = at + static_cast<long long>(count);
    if (stopped_ || reach <= end_ || reach <= kFirstBytes)
        return;
    const int callersErrno = errno;  // the writes that follow report their own
    if (end_ == 0 && !Gains(fd)) {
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
        stopped_ = true;
        // A file system without such requests found nothing; one that ran
        // out may have found part of the room, which lies beyond the end
        // and is given back with the rest.
        if (errno == EOPNOTSUPP || errno == ENOSYS || errno == EBADF || errno == ENODEV ||
            errno == ESPIPE || errno == EINVAL) {
            errno = callersErrno;
            return;
        }
    }
    end_ = from + length;
    errno = callersErrno;
}

void RoomAhead::GiveBack(int fd) {
    if (end_ == 0)
        return;
    const int callersErrno = errno;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size < end_) {
        int done;
        do
            done = ftruncate(fd, st.st_size);
        while (done != 0 && errno == EINTR);
    }
    end_ = 0;
    errno = callersErrno;
}

}  // namespace zplatform
