// Files on host paths, for a tool that works beside the programs (cuttool):
// names resolved as the programs resolve them, and files written whole or
// not at all. The kernel's own file services are built on these.
//
// Files written whole or not at all.
//
// A regular file, or a name that does not exist yet, is written to a new
// file in the same directory (for a symbolic link: beside the file the link
// finally names, so the link stays a link); Commit puts it under the name,
// and until then the name keeps what it held. Where the file system allows
// (O_TMPFILE), the new file has no name at all until Commit links it:
// straight under a name that does not exist, or under a hidden name beside
// it that is renamed over it at once, so that not even a hard kill
// (SIGKILL, a crash) leaves a file behind, unless it falls between those
// two steps of a commit. Where it does not (open refuses
// O_TMPFILE with EOPNOTSUPP, EISDIR or EINVAL, or /proc is not mounted),
// the new file is a hidden temporary file beside the name from the start,
// which a hard kill leaves behind; SIGINT, SIGTERM or SIGHUP removes every
// such file not yet committed before the process ends.
//
// An existing name that is not a regular file (a device, a pipe) is opened
// directly for writing and never truncated; /dev/stdout, /dev/stderr,
// /dev/fd/N and /proc/self/fd/N write to the inherited descriptor itself,
// so an appending descriptor stays appending.
//
// A replaced file keeps its permission bits, its owner and group, its ACL
// and its user.* extended attributes (the system gives the new file its own
// security label): they are copied onto the new file before it takes the
// name. Where any of them cannot be kept (the file belongs to another user,
// or to a group this user is not in), the file is not replaced: Begin fails
// with EPERM and the name keeps what it held. A new file gets 0666 less the
// umask (or what the directory's default ACL gives).
#ifndef ZENDRY_PLATFORM_HOSTFILES_H
#define ZENDRY_PLATFORM_HOSTFILES_H

#include <string>

namespace zplatform {

// The host path of a DOS-style name, resolved as the kernel resolves every
// name the programs pass (dosnames.h). False when the name cannot be a path
// at all (empty, another drive letter, a wildcard, a control character, a
// component too long for the file system), but see dosnames.h for names as
// the host's bytes. On success *hostPath (when not null) is the absolute
// host path.
bool ResolveDosName(const char* name, std::string* hostPath);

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
    // the name cannot be written: EISDIR for a directory; EACCES when the
    // file may not be written (its bits, its ACL, or an immutable file) or
    // no file can be made in its directory; EPERM when the file's owner,
    // group, ACL or extended attributes cannot be kept.
    int Begin(const std::string& path, EmptyFile empty = EmptyFile::kReplaced);

    // The descriptor to write to, owned by this object until released.
    int Descriptor() const { return fd_; }
    // Hands the descriptor to the caller, who closes it before Commit.
    int ReleaseDescriptor();
    // True when the name itself is written (a device, a pipe, a descriptor,
    // an empty file written in place).
    bool Direct() const { return direct_; }

    // Closes the descriptor (if still owned) and puts the new file under
    // the name. 0, or the errno value of the failed close, link or rename;
    // the new file is then removed.
    int Commit();
    // Closes the descriptor (if still owned) and removes the new file.
    void Abort();

  private:
    int LinkUnnamed();

    std::string target_;     // the name to replace
    std::string writePath_;  // where the content is written ("" for an unnamed file)
    int fd_ = -1;
    int unnamed_ = -1;  // an unnamed new file, kept open to be linked by Commit
    bool direct_ = false;
    int emptied_ = -1;      // an empty file written in place: emptied again on Abort
    bool pending_ = false;  // a temporary file exists that is not committed
    int pendingSlot_ = -1;  // its entry in the table a signal clears
};

// Room on the disk asked for ahead of the writes of a large new file. On
// ext4 a file written in pieces has its room reserved page by page as the
// pieces come; asked for several megabytes at a time once the file is past
// its first megabyte, it is found in a few large steps, and the writes only
// fill it. Only there: other file systems (XFS, btrfs, those in memory) do
// as well or better on their own, and are never asked. The room is only
// asked for: where the file system cannot give it (a full disk, a quota, no
// such request) no more is asked, the writes go on as they would, and it is
// they that meet a full disk. For a file that Begin made new (never one
// written in place: a kill would leave the room beyond its end); before
// the file is committed, GiveBack returns what lies beyond its end.
class RoomAhead {
  public:
    // newFile: the writes go to a new file as above; any other is never
    // asked for room.
    explicit RoomAhead(bool newFile = true) : stopped_(!newFile) {}

    // count bytes are about to be written at offset `at` of fd.
    void Before(int fd, long long at, size_t count);
    // Gives back the room beyond the end of the file fd writes (nothing
    // when none was asked for).
    void GiveBack(int fd);

  private:
    long long end_ = 0;  // room asked for up to here
    bool stopped_;       // nothing more is asked
};

// Whether Begin makes a named temporary file even where the file system
// offers unnamed ones, as it does where it does not (false unless set; for
// the tests of that way).
void WriteNamedTemporaryFiles(bool named);

// The descriptor an inherited-descriptor name stands for (/dev/stdout 1,
// /dev/stderr 2, /dev/stdin 0, /dev/fd/N and /proc/self/fd/N N, also
// through the process's own number in /proc), or -1.
int InheritedDescriptorOf(const std::string& path);

// Opens /dev/null on whichever of the standard descriptors 0, 1 and 2 is
// closed (read-only on 1 and 2, write-only on 0, so a transfer through it
// fails), so that no file the process opens takes their numbers.
void ReserveStandardDescriptors();

}  // namespace zplatform

#endif  // ZENDRY_PLATFORM_HOSTFILES_H
