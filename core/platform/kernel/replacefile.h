// Files written whole or not at all, on host paths.
//
// A regular file, or a name that does not exist yet, is written to a new
// hidden temporary file in the same directory (for a symbolic link: beside
// the file the link finally names, so the link stays a link); Commit renames
// it over the name, and until then the name keeps what it held. An existing
// name that is not a regular file (a device, a pipe) is opened directly for
// writing and never truncated; /dev/stdout, /dev/stderr, /dev/fd/N and
// /proc/self/fd/N write to the inherited descriptor itself, so an appending
// descriptor stays appending. A replaced file keeps its permission bits; a
// new one gets 0666 less the umask. SIGINT, SIGTERM or SIGHUP removes every
// temporary file not yet committed before the process ends.
#ifndef ZENDRY_PLATFORM_KERNEL_REPLACEFILE_H
#define ZENDRY_PLATFORM_KERNEL_REPLACEFILE_H

#include <string>

namespace zplatform {

class ReplacedFile {
  public:
    ReplacedFile() = default;
    ReplacedFile(const ReplacedFile&) = delete;
    ReplacedFile& operator=(const ReplacedFile&) = delete;
    ~ReplacedFile();

    // What Begin does with a name that exists as an empty regular file:
    // replaces it as any other file, or writes it in place, for a caller
    // that hands its output to a reader holding that very file open (there
    // is nothing in it to lose). Written in place, the file is emptied again
    // when the writing is abandoned.
    enum class EmptyFile { kReplaced, kWrittenInPlace };

    // Opens path for writing as above. 0, or the errno value that says why
    // the name cannot be written (EISDIR for a directory).
    int Begin(const std::string& path, EmptyFile empty = EmptyFile::kReplaced);

    // The descriptor to write to, owned by this object until released.
    int Descriptor() const { return fd_; }
    // Hands the descriptor to the caller, who closes it before Commit.
    int ReleaseDescriptor();
    // True when the name itself is written (a device, a pipe, a descriptor,
    // an empty file written in place).
    bool Direct() const { return direct_; }

    // Closes the descriptor (if still owned) and renames the temporary file
    // over the name. 0, or the errno value of the failed close or rename;
    // the temporary file is then removed.
    int Commit();
    // Closes the descriptor (if still owned) and removes the temporary file.
    void Abort();

  private:
    std::string target_;     // the name to replace
    std::string writePath_;  // where the content is written
    int fd_ = -1;
    bool direct_ = false;
    int emptied_ = -1;      // an empty file written in place: emptied again on Abort
    bool pending_ = false;  // a temporary file exists that is not committed
    int pendingSlot_ = -1;  // its entry in the table a signal clears
};

// The descriptor an inherited-descriptor name stands for (/dev/stdout 1,
// /dev/stderr 2, /dev/stdin 0, /dev/fd/N and /proc/self/fd/N N, also
// through the process's own number in /proc), or -1.
int InheritedDescriptorOf(const std::string& path);

// Opens /dev/null on whichever of the standard descriptors 0, 1 and 2 is
// closed (read-only on 1 and 2, write-only on 0, so a transfer through it
// fails), so that no file the process opens takes their numbers.
void ReserveStandardDescriptors();

}  // namespace zplatform

#endif  // ZENDRY_PLATFORM_KERNEL_REPLACEFILE_H
