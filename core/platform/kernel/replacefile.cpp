// Files written beside their name and renamed into place.
#include "hostfiles.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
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
#include "folders.h"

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

// Makes a new entry named prefix + a unique suffix through make(name),
// which gives 0 or the errno of its failure; a name that exists already is
// tried again with another suffix. 0 with the entry's name in *name, or the
// errno of the failure.
template <typename Make>
int MakeUnique(const std::string& prefix, const Make& make, std::string* name) {
    static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; attempt++) {
        uint64_t seed = random();
        std::string candidate = prefix;
        for (int i = 0; i < 8; i++) {
            candidate += digits[seed % 36];
            seed /= 36;
        }
        int err = make(candidate);
        if (err == 0) {
            NoteFolderChange(candidate);
            *name = candidate;
            return 0;
        }
        if (err != EEXIST)
            return err;
    }
    return EEXIST;
}

// Blocks the signals that remove pending files while it lives, so that
// none can end the process between an entry's making and its noting.
class StopsWait {
  public:
    StopsWait() {
        InstallSignalHandlers();
        sigset_t stopping;
        sigemptyset(&stopping);
        for (int sig : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&stopping, sig);
        pthread_sigmask(SIG_BLOCK, &stopping, &previous_);
    }
    ~StopsWait() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    StopsWait(const StopsWait&) = delete;
    StopsWait& operator=(const StopsWait&) = delete;

  private:
    sigset_t previous_;
};

std::atomic<bool> namedOnly{false};

// Whether an errno of open(O_TMPFILE) says the file system (or the kernel)
// has no unnamed files, rather than that this directory cannot take one.
bool NoUnnamedFiles(int err) {
    return err == EOPNOTSUPP || err == EISDIR || err == EINVAL;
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

// The prefix of the hidden names beside target, short enough for any file
// system.
std::string HiddenPrefix(const std::string& target) {
    return DirectoryOf(target) + "/." + BaseOf(target).substr(0, 200) + ".";
}

// The name through which an unnamed file's descriptor is linked.
std::string ProcName(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// The extended attributes a replaced file keeps: the user's own and the
// access ACL (the system sets the others, such as a security label, for
// each new file itself).
bool KeptAttribute(const char* name) {
    return std::strncmp(name, "user.", 5) == 0 || std::strcmp(name, "system.posix_acl_access") == 0;
}

// The names of path's extended attributes, each ended by a NUL; false with
// errno when they cannot be listed (none at all where the file system has
// none).
bool AttributeNames(const std::string& path, std::vector<char>* names) {
    for (int attempt = 0; attempt < 8; attempt++) {
        ssize_t size = listxattr(path.c_str(), nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP;
        names->resize(static_cast<size_t>(size));
        ssize_t got = size == 0 ? 0 : listxattr(path.c_str(), names->data(), names->size());
        if (got >= 0) {
            names->resize(static_cast<size_t>(got));
            return true;
        }
        if (errno != ERANGE)  // grown since: asked again
            return false;
    }
    return false;
}

// The value of one attribute; false with errno.
bool AttributeValue(const std::string& path, const char* name, std::vector<char>* value) {
    for (int attempt = 0; attempt < 8; attempt++) {
        ssize_t size = getxattr(path.c_str(), name, nullptr, 0);
        if (size < 0)
            return false;
        value->resize(static_cast<size_t>(size));
        ssize_t got = size == 0 ? 0 : getxattr(path.c_str(), name, value->data(), value->size());
        if (got >= 0) {
            value->resize(static_cast<size_t>(got));
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
    return false;
}

// Gives the new file fd what the file at path, described by old, has
// besides its content: owner and group, the kept extended attributes (an
// ACL the directory's default gave the new file goes when the old file had
// none), and last the permission bits, which the owner's change would
// clear. 0, or EPERM when any of it cannot be kept.
int KeepWhatIsNotTheContent(const std::string& path, const struct stat& old, int fd) {
    struct stat made;
    if (fstat(fd, &made) != 0)
        return errno;
    if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
        fchown(fd, old.st_uid, old.st_gid) != 0)
        return EPERM;  // another user's file, or a group this user is not in

    std::vector<char> names;
    if (!AttributeNames(path, &names))
        return EPERM;
    bool hasAcl = false;
    std::vector<char> value;
    for (size_t at = 0; at < names.size(); at += std::strlen(names.data() + at) + 1) {
        const char* name = names.data() + at;
        if (!KeptAttribute(name))
            continue;
        if (!AttributeValue(path, name, &value)) {
            if (errno == ENODATA)
                continue;  // removed since it was listed
            return EPERM;
        }
        if (fsetxattr(fd, name, value.data(), value.size(), 0) != 0)
            return EPERM;
        hasAcl = hasAcl || std::strcmp(name, "system.posix_acl_access") == 0;
    }
    if (!hasAcl && fremovexattr(fd, "system.posix_acl_access") != 0 && errno != ENODATA &&
        errno != ENOTSUP)
        return EPERM;
    if (fchmod(fd, old.st_mode & 07777) != 0)
        return EPERM;
    return 0;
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
            return errno == EPERM ? EACCES : errno;  // an immutable file says EPERM
    }
    target_ = final;

    // Unnamed where the file system allows, so that not even a hard kill
    // leaves it behind; otherwise under a hidden name, noted for removal
    // by the signals that end the process. A file that replaces another is
    // made for its owner alone until it has the old file's bits.
    const mode_t mode = exists ? 0600 : 0666;
    int fd = -1;
    int err = 0;
    if (!namedOnly.load()) {
        fd = OpenRetrying(DirectoryOf(final).c_str(), O_TMPFILE | O_WRONLY, mode);
        err = fd < 0 ? errno : 0;
        int kept =
            fd >= 0 && access(ProcName(fd).c_str(), F_OK) == 0 ? fcntl(fd, F_DUPFD_CLOEXEC, 3) : -1;
        if (fd >= 0 && kept < 0) {
            close(fd);  // no way to name it later: a named file after all
            fd = -1;
            err = EOPNOTSUPP;
        }
        unnamed_ = kept;
        if (fd < 0 && !NoUnnamedFiles(err))
            return err;
    }
    std::string name;
    if (fd < 0) {
        StopsWait wait;
        err = MakeUnique(
            HiddenPrefix(final),
            [&fd, mode](const std::string& candidate) {
                fd = OpenRetrying(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode);
                return fd < 0 ? errno : 0;
            },
            &name);
        if (err != 0)
            return err;
        pendingSlot_ = AddPending(name);
    }
    fd_ = fd;
    writePath_ = name;
    pending_ = true;
    if (exists) {
        err = KeepWhatIsNotTheContent(final, st, fd);
        if (err != 0) {
            Abort();
            return err;
        }
    }
    return 0;
}

int ReplacedFile::LinkUnnamed() {
    const std::string proc = ProcName(unnamed_);
    // A new name: linked straight. An existing one: linked to a hidden name
    // beside it, which is renamed over it.
    if (linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    if (errno != EEXIST)
        return errno;
    std::string name;
    {
        StopsWait wait;
        int err = MakeUnique(
            HiddenPrefix(target_),
            [&proc](const std::string& candidate) {
                return linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, candidate.c_str(),
                              AT_SYMLINK_FOLLOW) == 0
                           ? 0
                           : errno;
            },
            &name);
        if (err != 0)
            return err;
        pendingSlot_ = AddPending(name);
    }
    int err = rename(name.c_str(), target_.c_str()) == 0 ? 0 : errno;
    if (err != 0)
        unlink(name.c_str());
    RemovePending(pendingSlot_);
    pendingSlot_ = -1;
    return err;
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
    if (result == 0 && unnamed_ >= 0)
        result = LinkUnnamed();
    else if (result == 0 && rename(writePath_.c_str(), target_.c_str()) != 0)
        result = errno;
    if (result == 0) {
        NoteFolderChange(writePath_);
        NoteFolderChange(target_);
    }
    if (result != 0) {
        Abort();
        return result;
    }
    if (unnamed_ >= 0) {
        close(unnamed_);
        unnamed_ = -1;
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
    if (unnamed_ >= 0) {
        close(unnamed_);  // an unnamed file goes with its last descriptor
        unnamed_ = -1;
    } else if (pending_) {
        unlink(writePath_.c_str());
        NoteFolderChange(writePath_);
        RemovePending(pendingSlot_);
        pendingSlot_ = -1;
    }
    pending_ = false;
}

void WriteNamedTemporaryFiles(bool named) {
    namedOnly.store(named);
}

}  // namespace zplatform
