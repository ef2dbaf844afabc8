// Names resolved as the programs resolve them, and outputs replaced whole.
#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "commands.h"
#include "kernel/dosnames.h"
#include "msgnums.h"
#include "windows.h"

namespace cuttool {

std::string InputName(const std::string& name) {
    return name == "-" ? "/dev/stdin" : name;
}

std::string OutputName(const std::string& name) {
    return name == "-" ? "/dev/stdout" : name;
}

bool HostPath(const std::string& name, std::string* path) {
    return zplatform::ResolveDosName(name.c_str(), path);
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
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return SystemText(IDS_ERROR_READING) + " (" + std::strerror(errno) + ")";
    close(fd);
    return SystemText(IDS_ERROR_READING);
}

namespace {

std::string BeginErrorText(int err) {
    return err == EISDIR ? "is a directory" : std::strerror(err);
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
    return err != 0 ? BeginErrorText(err) : "cannot be written";
}

std::string WriteErrorText(int err) {
    if (err == ENOSPC || err == EFBIG || err == EDQUOT)
        return SystemText(IDS_DISK_FULL) + " (" + std::strerror(err) + ")";
    return std::string("cannot write (") + std::strerror(err) + ")";
}

namespace {

auto emptyOutputs = zplatform::ReplacedFile::EmptyFile::kReplaced;

}  // namespace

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
        *error = BeginErrorText(err);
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
