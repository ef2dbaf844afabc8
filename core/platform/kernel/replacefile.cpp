// Files written beside their name and renamed into place.
#include "replacefile.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <vector>

#include "files.h"

namespace zplatform {

namespace {

// The temporary files not yet committed, so that an interrupt or a
// termination signal removes them before the process ends. A fixed table,
// because the signal handler may only unlink what it finds there.
constexpr int kPendingSlots = 64;
struct PendingFile {
    std::atomic<int> state{0};  // 0 free, 1 being filled, 2 holds a name
    char name[PATH_MAX];
};
PendingFile pending[kPendingSlots];

void RemovePendingAndReraise(int signal) {
    for (PendingFile& p : pending) {
        if (p.state.load() == 2)
            unlink(p.name);
    }
    ::signal(signal, SIG_DFL);
    raise(signal);
}

void InstallSignalHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
            struct sigaction action {};
            struct sigaction previous {};
            sigaction(sig, nullptr, &previous);
            if (previous.sa_handler == SIG_IGN)
                continue;  // the caller asked for this signal to be ignored
            action.sa_handler = RemovePendingAndReraise;
            sigemptyset(&action.sa_mask);
            sigaction(sig, &action, nullptr);
        }
    });
}

// A slot holding name, or -1 when the table is full (the file is then
// still removed on every ordinary path, only not on a signal).
int AddPending(const std::string& name) {
    if (name.size() >= PATH_MAX)
        return -1;
    InstallSignalHandlers();
    for (int i = 0; i < kPendingSlots; i++) {
        int expected = 0;
        if (pending[i].state.compare_exchange_strong(expected, 1)) {
            std::memcpy(pending[i].name, name.c_str(), name.size() + 1);
            pending[i].state.store(2);
            return i;
        }
    }
    return -1;
}

void RemovePending(int slot) {
    if (slot >= 0)
        pending[slot].state.store(0);
}

// Creates a new file named prefix + a unique suffix, with the bits the
// umask leaves of 0666 (the system applies the umask itself). The
// descriptor, or -1 with errno.
int CreateUnique(const std::string& prefix, std::string* name) {
    static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; attempt++) {
        uint64_t seed = random();
        std::string candidate = prefix;
        for (int i = 0; i < 8; i++) {
            candidate += digits[seed % 36];
            seed /= 36;
        }
        int fd = OpenRetrying(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd >= 0) {
            *name = candidate;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

std::string DirectoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A non-negative decimal number filling text, or -1.
int DescriptorNumber(const std::string& text) {
    if (text.empty() || text.size() > 6)
        return -1;
    int n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

}  // namespace

int InheritedDescriptorOf(const std::string& path) {
    if (path == "/dev/stdin")
        return 0;
    if (path == "/dev/stdout")
        return 1;
    if (path == "/dev/stderr")
        return 2;
    const std::string ownProc = "/proc/" + std::to_string(getpid()) + "/fd/";
    for (const std::string& prefix : {std::string("/dev/fd/"), std::string("/proc/self/fd/"),
                                      std::string("/proc/thread-self/fd/"), ownProc}) {
        if (path.compare(0, prefix.size(), prefix) == 0)
            return DescriptorNumber(path.substr(prefix.size()));
    }
    return -1;
}

void ReserveStandardDescriptors() {
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        int opened = open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}

ReplacedFile::~ReplacedFile() {
    Abort();
}

int ReplacedFile::ReleaseDescriptor() {
    int fd = fd_;
    fd_ = -1;
    return fd;
}

int ReplacedFile::Begin(const std::string& path, EmptyFile empty) {
    Abort();
    direct_ = false;
    target_ = path;
    if (path.empty() || path.back() == '/')
        return ENOENT;

    // The name a chain of symbolic links finally leads to, looking at each
    // step for a name that stands for an inherited descriptor.
    std::string final = path;
    for (int hops = 0;; hops++) {
        int inherited = InheritedDescriptorOf(final);
        if (inherited >= 0) {
            // Never a file this process opened itself (an input).
            if (IsOpenFileDescriptor(inherited))
                return EACCES;
            int fd = fcntl(inherited, F_DUPFD_CLOEXEC, 3);
            if (fd < 0)
                return errno;
            int mode = fcntl(fd, F_GETFL);
            if (mode != -1 && (mode & O_ACCMODE) == O_RDONLY) {
                close(fd);
                return EBADF;
            }
            fd_ = fd;
            direct_ = true;
            writePath_ = path;
            return 0;
        }
        struct stat link;
        if (lstat(final.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
            break;
        if (hops >= 40)
            return ELOOP;
        std::vector<char> buf(PATH_MAX + 1);
        ssize_t n = readlink(final.c_str(), buf.data(), PATH_MAX);
        if (n < 0)
            return errno;
        std::string to(buf.data(), static_cast<size_t>(n));
        final = to[0] == '/' ? to : DirectoryOf(final) + "/" + to;
    }

    struct stat st;
    bool exists = stat(final.c_str(), &st) == 0;
    if (exists) {
        if (S_ISDIR(st.st_mode))
            return EISDIR;
        if (!S_ISREG(st.st_mode)) {
            // A device or a pipe: written as it opens, never truncated.
            int fd = OpenRetrying(final.c_str(), O_WRONLY | O_NOCTTY);
            if (fd < 0)
                return errno;
            fd_ = fd;
            direct_ = true;
            writePath_ = path;
            return 0;
        }
        if (st.st_size == 0 && empty == EmptyFile::kWrittenInPlace) {
            int fd = OpenRetrying(final.c_str(), O_WRONLY | O_NOCTTY);
            if (fd < 0)
                return errno;
            struct stat opened;
            int kept = -1;
            if (fstat(fd, &opened) == 0 && opened.st_dev == st.st_dev &&
                opened.st_ino == st.st_ino && opened.st_size == 0)
                kept = fcntl(fd, F_DUPFD_CLOEXEC, 3);
            if (kept >= 0) {
                fd_ = fd;
                emptied_ = kept;
                direct_ = true;
                writePath_ = final;
                return 0;
            }
            close(fd);  // no longer the empty file it was: replaced as any other
        }
        if (access(final.c_str(), W_OK) != 0)
            return errno;
    }
    target_ = final;

    // A hidden name beside the target, short enough for any file system.
    // The signals that remove pending files wait while it is made and noted,
    // so none can end the process between the two and leave it behind.
    InstallSignalHandlers();
    sigset_t stopping, previous;
    sigemptyset(&stopping);
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&stopping, sig);
    pthread_sigmask(SIG_BLOCK, &stopping, &previous);
    std::string name;
    int fd = CreateUnique(DirectoryOf(final) + "/." + BaseOf(final).substr(0, 200) + ".", &name);
    int created = errno;
    if (fd >= 0)
        pendingSlot_ = AddPending(name);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (fd < 0)
        return created;
    if (exists) {
        if (fchown(fd, st.st_uid, st.st_gid) != 0) {
            // Another owner's file becomes this user's; its bits are still kept.
        }
        fchmod(fd, st.st_mode & 07777);
    }
    fd_ = fd;
    writePath_ = name;
    pending_ = true;
    return 0;
}

int ReplacedFile::Commit() {
    int result = 0;
    if (fd_ >= 0 && close(ReleaseDescriptor()) != 0)
        result = errno;
    if (emptied_ >= 0) {
        if (result != 0) {
            Abort();
            return result;
        }
        close(emptied_);
        emptied_ = -1;
    }
    if (!pending_)
        return result;
    if (result == 0 && rename(writePath_.c_str(), target_.c_str()) != 0)
        result = errno;
    if (result != 0) {
        Abort();
        return result;
    }
    RemovePending(pendingSlot_);
    pendingSlot_ = -1;
    pending_ = false;
    return 0;
}

void ReplacedFile::Abort() {
    if (fd_ >= 0)
        close(ReleaseDescriptor());
    if (emptied_ >= 0) {
        if (ftruncate(emptied_, 0) != 0) {
            // Nothing more can be done: the reader sees a file that is no picture.
        }
        close(emptied_);
        emptied_ = -1;
    }
    if (pending_) {
        unlink(writePath_.c_str());
        RemovePending(pendingSlot_);
        pendingSlot_ = -1;
    }
    pending_ = false;
}

}  // namespace zplatform
