// Names resolved as the programs resolve them, and outputs replaced whole.
#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "commands.h"
#include "hostfiles.h"
#include "msgnums.h"
#include "windows.h"

namespace cuttool {

// Maps "-" to a device name, resolves names to host paths and turns error numbers into short
// messages. OutputFile wraps a ReplacedFile: Begin resolves the name and opens the output, the
// caller writes to the descriptor, and Commit or Abort ends it. ReadProblem and WriteProblem are
// for use after a failure, and find the reason by trying the file again. The emptyOutputs setting
// is shared by the whole process and read at each OutputFile::Begin.
std::string InputName(const std::string& name) {
    return name == "-" ? "/dev/stdin" : name;
}

std::string OutputName(const std::string& name) {
    return name == "-" ? "/dev/stdout" : name;
}

bool HostPath(const std::string& name, std::string* path) {
    return zplatform::ResolveDosName(name.c_str(), path);
}

long long RegularFileSize(const std::string& name) {
    std::string path;
    struct stat st;
    // The tests run left to right: path is filled before it is used, and an inherited descriptor
    // is ruled out before stat, which could otherwise give a size for standard input redirected
    // from a regular file.
    if (!HostPath(name, &path) || zplatform::InheritedDescriptorOf(path) >= 0 ||
        stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return static_cast<long long>(st.st_size);
}

std::string SameFileProblem(const std::string& in, const std::string& out) {
    if (!IsSameFile(InputName(in).c_str(), OutputName(out).c_str()))
        return "";
    return SystemText(IDS_SAME_FILE);
}

std::string ReadProblem(const std::string& name) {
    std::string path;
    if (!HostPath(InputName(name), &path))
        return SystemText(IDS_FILE_NOT_FOUND) + " (not a file name)";
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return SystemText(IDS_FILE_NOT_FOUND);
        return SystemText(IDS_ERROR_READING) + " (" + std::strerror(errno) + ")";
    }
    if (S_ISDIR(st.st_mode))
        return SystemText(IDS_ERROR_READING) + " (is a directory)";
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a named pipe.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return SystemText(IDS_ERROR_READING) + " (" + std::strerror(errno) + ")";
    close(fd);
    return SystemText(IDS_ERROR_READING);
}

namespace {

// Whether this user is in group gid.
bool InGroup(gid_t gid) {
    // Tested apart from the list, since getgroups need not include the effective group.
    if (gid == getegid())
        return true;
    int n = getgroups(0, nullptr);
    std::vector<gid_t> groups(n > 0 ? static_cast<size_t>(n) : 0);
    // A failed or empty first call leaves n at 0 here, so the loop does not run and the answer is
    // false.
    n = n > 0 ? getgroups(n, groups.data()) : 0;
    for (int i = 0; i < n; i++) {
        if (groups[static_cast<size_t>(i)] == gid)
            return true;
    }
    return false;
}

// Why the replaced file's Begin failed with err for the host path, in a
// few words and the reason.
std::string BeginErrorText(int err, const std::string& path) {
    if (err == EISDIR)
        return "is a directory";
    const std::string reason = std::strerror(err);
    // The file the name finally leads to, and its folder.
    char* real = realpath(path.c_str(), nullptr);
    std::string file = real != nullptr ? real : path;
    std::free(real);
    // "/a/b" gives the folder "/a", "/b" gives "/", and "b" gives ".".
    size_t slash = file.rfind('/');
    std::string folder = slash == std::string::npos ? "."
                         : slash == 0               ? "/"
                                                    : file.substr(0, slash);
    struct stat st;
    // EPERM alone does not say what could not be kept, so the owner is checked first, then the
    // group, and what remains is put down to the ACL or attributes. For root the first two do not
    // apply.
    if (err == EPERM && stat(file.c_str(), &st) == 0) {
        if (st.st_uid != geteuid() && geteuid() != 0)
            return "its owner (another user) cannot be kept: " + reason;
        if (!InGroup(st.st_gid) && geteuid() != 0)
            return "its group (one this user is not in) cannot be kept: " + reason;
        return "its ACL or extended attributes cannot be kept: " + reason;
    }
    // The second errno is the one access has just set; it tells a denied permission from, say, a
    // read-only file system.
    if (err == EACCES && access(folder.c_str(), W_OK) != 0 && errno == EACCES)
        return "its folder is not writable: " + reason;
    return reason;
}

}  // namespace

std::string WriteProblem(const std::string& name) {
    std::string path;
    if (!HostPath(OutputName(name), &path))
        return "not a file name";
    // The same attempt once more, to learn its reason; nothing stays of it.
    zplatform::ReplacedFile probe;
    int err = probe.Begin(path);
    probe.Abort();
    return err != 0 ? BeginErrorText(err, path) : "cannot be written";
}

std::string WriteErrorText(int err) {
    // EFBIG can arrive here as an ordinary error because main ignores SIGXFSZ.
    if (err == ENOSPC || err == EFBIG || err == EDQUOT)
        return SystemText(IDS_DISK_FULL) + " (" + std::strerror(err) + ")";
    return std::string("cannot write (") + std::strerror(err) + ")";
}

std::string LostWriteText(int err) {
    // A stale ENOENT, for example, falls to the default and gives the disk-full text without a
    // reason, while EIO gives "cannot write" with its reason.
    switch (err) {
        case ENOSPC:
        case EFBIG:
        case EDQUOT:
        case EIO:
        case EPERM:
        case EACCES:
        case EROFS:
        case EBUSY:
        case EISDIR:
        case ENOTDIR:
        case EXDEV:
        case EMLINK:
        case ELOOP:
            return WriteErrorText(err);
        default:
            return SystemText(IDS_DISK_FULL);
    }
}

namespace {

auto emptyOutputs = zplatform::ReplacedFile::EmptyFile::kReplaced;

}  // namespace

// Call this before OutputFile::Begin; an output already begun keeps the mode it started with.
void WriteEmptyOutputsInPlace(bool inPlace) {
    emptyOutputs = inPlace ? zplatform::ReplacedFile::EmptyFile::kWrittenInPlace
                           : zplatform::ReplacedFile::EmptyFile::kReplaced;
}

bool OutputFile::Begin(const std::string& name, std::string* error) {
    std::string path;
    if (!HostPath(OutputName(name), &path)) {
        *error = "not a file name";
        return false;
    }
    int err = file_.Begin(path, emptyOutputs);
    if (err != 0) {
        *error = BeginErrorText(err, path);
        return false;
    }
    return true;
}

bool OutputFile::Commit(std::string* error) {
    int err = file_.Commit();
    if (err != 0) {
        *error = WriteErrorText(err);
        return false;
    }
    return true;
}

}  // namespace cuttool
