// Output files written beside their name and renamed into place.
#include "output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace cuttool {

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

// The permission bits of a newly created file under the process's umask.
mode_t NewFileMode() {
    static mode_t mode = [] {
        mode_t mask = umask(0);
        umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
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

}  // namespace

OutputFile::~OutputFile() {
    Abort();
}

bool OutputFile::Begin(const std::string& path, std::string* error) {
    Abort();
    direct_ = false;
    target_ = path;
    if (path.empty() || path.back() == '/') {
        *error = "not a file name";
        return false;
    }

    struct stat st;
    mode_t mode = NewFileMode();
    if (stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            *error = "is a directory";
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            direct_ = true;
            writePath_ = path;
            return true;
        }
        // Replace the file a symbolic link names, not the link.
        char resolved[PATH_MAX];
        if (realpath(path.c_str(), resolved) != nullptr)
            target_ = resolved;
        mode = st.st_mode & 07777;
    }

    // A hidden name beside the target, short enough for any file system.
    std::string pattern = DirectoryOf(target_) + "/." + BaseOf(target_).substr(0, 200) + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) {
        *error = std::strerror(errno);
        return false;
    }
    fchmod(fd, mode);
    close(fd);
    writePath_ = name.data();
    pendingSlot_ = AddPending(writePath_);
    open_ = true;
    return true;
}

bool OutputFile::Commit(std::string* error) {
    if (direct_ || !open_)
        return true;
    if (rename(writePath_.c_str(), target_.c_str()) != 0) {
        *error = std::strerror(errno);
        Abort();
        return false;
    }
    RemovePending(pendingSlot_);
    pendingSlot_ = -1;
    open_ = false;
    return true;
}

void OutputFile::Abort() {
    if (open_) {
        unlink(writePath_.c_str());
        RemovePending(pendingSlot_);
        pendingSlot_ = -1;
    }
    open_ = false;
}

}  // namespace cuttool
