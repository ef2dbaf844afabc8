// Files: OpenFile over DOS-style names, and the _l* routines on small
// numbered handles. A handle opened for reading reads ahead into a buffer.
// A handle from OpenFileBeside that writes a temporary file writes behind:
// its bytes gather in a buffer and go to the file in large blocks, and the
// _lwrite that hands over a block, or _lcommit with the last one, reports a
// failure; _lclose discards what is behind with the temporary file. Every other
// handle writes straight to the file, so the call that writes is the one
// that learns of a failure, whatever its closing call's result.
#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "windows.h"
#include "dosnames.h"
#include "faults.h"
#include "folders.h"
#include "hostfiles.h"

namespace zplatform {
namespace {

constexpr size_t kReadAhead = 64 * 1024;
constexpr size_t kWriteBehind = 64 * 1024;
constexpr int16_t kFirstHandle = 5;  // 0..4 are the standard devices
constexpr int16_t kLastHandle = 32767;
constexpr size_t kMaxOpenFiles = 1024;

// DOS error codes kept in OFSTRUCT.nErrCode.
constexpr WORD kFileNotFound = ERROR_FILE_NOT_FOUND;
constexpr WORD kPathNotFound = ERROR_PATH_NOT_FOUND;
constexpr WORD kTooManyOpenFiles = ERROR_TOO_MANY_OPEN_FILES;
constexpr WORD kAccessDenied = ERROR_ACCESS_DENIED;
constexpr WORD kReadFault = ERROR_READ_FAULT;

// Set at the windowed programs' start-up: see SetRegularFilesOnly.
bool regularFilesOnly = false;

struct OpenedFile {
    std::mutex mutex;
    int fd = -1;
    bool readAhead = false;
    std::vector<char> buffer;  // read-ahead bytes [bufferPos, bufferEnd) not yet delivered
    size_t bufferPos = 0;
    size_t bufferEnd = 0;
    // Write-behind bytes [0, pending) not yet in the file: handles from
    // OpenFileBeside that write a temporary file (a device, a pipe or an
    // inherited descriptor is written straight through). After a failed write, failure holds its
    // errno and nothing more reaches the file.
    bool writeBehind = false;
    std::vector<char> behind;
    size_t pending = 0;
    int failure = 0;
    // Where the next write-behind block goes in the file, and the disk's
    // room asked for ahead of the blocks.
    long long at = 0;
    RoomAhead room;
    // Set for a handle from OpenFileBeside: fd writes its temporary file,
    // which _lcommit renames over the name and anything else removes.
    std::unique_ptr<ReplacedFile> replaced;
    ~OpenedFile() {
        if (fd >= 0)
            close(fd);
    }
};

class FileTable {
  public:
    int16_t Add(std::shared_ptr<OpenedFile> file) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (files_.size() >= kMaxOpenFiles)
            return -1;
        int16_t h = NextFreeLocked();
        files_[h] = std::move(file);
        next_ = h == kLastHandle ? kFirstHandle : static_cast<int16_t>(h + 1);
        return h;
    }
    // The number the next opened file would get (the file is not reserved).
    int16_t Peek() {
        std::lock_guard<std::mutex> lock(mutex_);
        return NextFreeLocked();
    }
    std::shared_ptr<OpenedFile> Find(int16_t h) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = files_.find(h);
        return it == files_.end() ? nullptr : it->second;
    }
    std::shared_ptr<OpenedFile> Remove(int16_t h) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = files_.find(h);
        if (it == files_.end())
            return nullptr;
        std::shared_ptr<OpenedFile> file = std::move(it->second);
        files_.erase(it);
        return file;
    }
    void Clear() {
        std::map<int16_t, std::shared_ptr<OpenedFile>> closing;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            closing.swap(files_);
        }
    }
    size_t Count() {
        std::lock_guard<std::mutex> lock(mutex_);
        return files_.size();
    }
    bool HoldsDescriptor(int fd) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& [h, file] : files_) {
            std::lock_guard<std::mutex> fileLock(file->mutex);
            if (file->fd == fd)
                return true;
        }
        return false;
    }

  private:
    // Numbers are handed out in turn, so a closed handle is not soon reused.
    int16_t NextFreeLocked() const {
        int16_t h = next_;
        while (files_.count(h) != 0)
            h = h == kLastHandle ? kFirstHandle : static_cast<int16_t>(h + 1);
        return h;
    }
    std::mutex mutex_;
    std::map<int16_t, std::shared_ptr<OpenedFile>> files_;
    int16_t next_ = kFirstHandle;
};

FileTable& Files() {
    static FileTable table;
    return table;
}

void SetPathName(OFSTRUCT* of, const std::string& name) {
    size_t n = std::min(name.size(), sizeof(of->szPathName) - 1);
    std::memcpy(of->szPathName, name.data(), n);
    of->szPathName[n] = '\0';
}

// Whether the directory that would hold path exists.
bool ParentExists(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string parent = (slash == 0 || slash == std::string::npos) ? "/" : path.substr(0, slash);
    struct stat st;
    return stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

WORD DosErrorFor(int err, const std::string& path) {
    switch (err) {
        case ENOENT:
            return ParentExists(path) ? kFileNotFound : kPathNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return kPathNotFound;
        case EMFILE:
        case ENFILE:
            return kTooManyOpenFiles;
        default:
            return kAccessDenied;
    }
}

HFILE Fail(OFSTRUCT* of, WORD code) {
    of->nErrCode = code;
    SetLastError(code);
    return HFILE_ERROR;
}

// Whether path names something that exists and is not a regular file (a
// link is followed), which the windowed programs do not open.
bool RefusedAsNotRegular(const std::string& path) {
    struct stat st;
    return regularFilesOnly && stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) &&
           !S_ISDIR(st.st_mode);
}

// The reason a failed commit gives, from the errno that stopped it: the
// disk, a quota or the file-size limit; another failure to write; or the
// name that cannot be given the file.
DWORD CommitError(int err, bool writing) {
    if (err == ENOSPC || err == EDQUOT || err == EFBIG)
        return ERROR_DISK_FULL;
    return writing ? ERROR_WRITE_FAULT : ERROR_ACCESS_DENIED;
}

// Fills the structure as every open does and resolves the name; false, with
// the DOS error in the structure, when the name cannot be a path.
bool ResolveForOpen(OFSTRUCT* of, const std::string& name, std::string* path) {
    of->cBytes = static_cast<BYTE>(sizeof(OFSTRUCT));
    of->fFixedDisk = 1;
    of->nErrCode = 0;
    if (!ResolveDosName(name.c_str(), path)) {
        SetPathName(of, name);
        Fail(of, name.empty() ? kFileNotFound : kPathNotFound);
        return false;
    }
    SetPathName(of, DosFormOfHostPath(*path));
    return true;
}

// Fills the read-ahead buffer; the byte count read, 0 at the end, -1 on error.
ssize_t Refill(OpenedFile& f) {
    if (f.buffer.empty())
        f.buffer.resize(kReadAhead);
    ssize_t got;
    do {
        got = read(f.fd, f.buffer.data(), f.buffer.size());
    } while (got < 0 && errno == EINTR);
    f.bufferPos = 0;
    f.bufferEnd = got > 0 ? static_cast<size_t>(got) : 0;
    return got;
}

// Reads straight into dest until count bytes, the end or an error: from
// the descriptor's position, or from at bytes into the file when at is 0
// or more (the position then stays). Returns the count read, or -1 when an
// error came before any byte.
long ReadDirect(int fd, char* dest, size_t count, off_t at = -1) {
    size_t done = 0;
    while (done < count) {
        ssize_t got = at < 0 ? read(fd, dest + done, count - done)
                             : pread(fd, dest + done, count - done, at + static_cast<off_t>(done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return done > 0 ? static_cast<long>(done) : -1;
        }
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
    }
    return static_cast<long>(done);
}

}  // namespace

int OpenRetrying(const char* path, int flags, mode_t mode) {
    int fd;
    do {
        fd = open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

void SetRegularFilesOnly(bool only) {
    regularFilesOnly = only;
}

void CloseAllFiles() {
    Files().Clear();
}
size_t OpenFileCount() {
    return Files().Count();
}
bool IsOpenFileDescriptor(int fd) {
    return Files().HoldsDescriptor(fd);
}

}  // namespace zplatform

using namespace zplatform;

HFILE FAR PASCAL OpenFile(LPCSTR lpFileName, LPOFSTRUCT lpReOpenBuff, WORD wStyle) {
    OFSTRUCT scratch{};
    OFSTRUCT* of = lpReOpenBuff ? lpReOpenBuff : &scratch;
    // With OF_REOPEN the name is the one kept in the structure.
    std::string name;
    if (wStyle & OF_REOPEN) {
        name.assign(of->szPathName, strnlen(of->szPathName, sizeof(of->szPathName)));
    } else if (lpFileName != nullptr) {
        name = lpFileName;
    }
    std::string path;
    const bool fault = FaultHere(FaultPoint::OpenFile);
    if (!ResolveForOpen(of, name, &path))
        return HFILE_ERROR;
    if (fault)
        return Fail(of, kAccessDenied);

    if (wStyle & OF_PARSE)
        return 0;

    if (wStyle & OF_DELETE) {
        if (unlink(path.c_str()) != 0)
            return Fail(of, DosErrorFor(errno, path));
        NoteFolderChange(path);
        return 1;
    }

    if (wStyle & OF_EXIST) {
        // OF_PROMPT would ask for a disk to be put in; every disk is always there.
        struct stat st;
        if (stat(path.c_str(), &st) != 0)
            return Fail(of, DosErrorFor(errno, path));
        if (S_ISDIR(st.st_mode))
            return Fail(of, kAccessDenied);
        return Files().Peek();
    }

    int access = wStyle & 0x3;
    if (RefusedAsNotRegular(path))
        return Fail(of, access == OF_READ && !(wStyle & OF_CREATE) ? kReadFault : kAccessDenied);
    int flags;
    if (wStyle & OF_CREATE) {
        flags = (access == OF_WRITE ? O_WRONLY : O_RDWR) | O_CREAT | O_TRUNC;
    } else {
        flags = access == OF_WRITE ? O_WRONLY : access == OF_READWRITE ? O_RDWR : O_RDONLY;
    }
    int fd = OpenRetrying(path.c_str(), flags, 0666);
    if (fd < 0)
        return Fail(of, DosErrorFor(errno, path));
    if (flags & O_CREAT)
        NoteFolderChange(path);
    auto file = std::make_shared<OpenedFile>();
    file->fd = fd;
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))
        return Fail(of, kAccessDenied);
    // Replaced by something else since it was looked at.
    if (regularFilesOnly && !S_ISREG(st.st_mode))
        return Fail(of, (flags & O_ACCMODE) == O_RDONLY ? kReadFault : kAccessDenied);
    file->readAhead = (flags & O_ACCMODE) == O_RDONLY;
    HFILE h = Files().Add(std::move(file));
    if (h < 0)
        return Fail(of, kTooManyOpenFiles);
    return h;
}

namespace {

// The open file that a transfer of wBytes through lpBuffer works on, or
// nullptr when the call ends before touching any file; *early is then its
// result: 0 for nothing to move, (WORD)-1 for a bad handle or buffer.
std::shared_ptr<OpenedFile> TransferFile(HFILE hFile, const void* lpBuffer, WORD wBytes,
                                         WORD* early) {
    std::shared_ptr<OpenedFile> file = Files().Find(hFile);
    if (file && wBytes == 0) {
        *early = 0;
        return nullptr;
    }
    if (!file || lpBuffer == nullptr) {
        *early = static_cast<WORD>(-1);
        return nullptr;
    }
    return file;
}

}  // namespace

namespace {

// Whether an errno is the disk or the file size running out, which the
// programs learn as a short count.
bool IsFull(int err) {
    return err == ENOSPC || err == EDQUOT || err == EFBIG;
}

// Writes count bytes straight to fd. Returns the count written; *err is the
// errno that stopped it short (0 when all went, or when write wrote nothing
// without an error).
size_t WriteDirect(int fd, const char* bytes, size_t count, int* err) {
    size_t done = 0;
    *err = 0;
    while (done < count) {
        ssize_t put = write(fd, bytes + done, count - done);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            *err = errno;
            break;
        }
        if (put == 0) {
            *err = ENOSPC;
            break;
        }
        done += static_cast<size_t>(put);
    }
    return done;
}

// WriteDirect on a write-behind handle, at its place in the file.
size_t WriteOnward(OpenedFile& f, const char* bytes, size_t count, int* err) {
    f.room.Before(f.fd, f.at, count);
    const size_t done = WriteDirect(f.fd, bytes, count, err);
    f.at += static_cast<long long>(done);
    return done;
}

// Hands the write-behind bytes to the file. False, with the handle marked
// failed, when not all of them went.
bool FlushBehind(OpenedFile& f) {
    if (f.failure != 0)
        return false;
    size_t count = f.pending;
    f.pending = 0;
    if (count == 0)
        return true;
    int err;
    if (WriteOnward(f, f.behind.data(), count, &err) == count)
        return true;
    f.failure = err != 0 ? err : ENOSPC;
    return false;
}

// The result of an _lwrite that stops after `done` of its bytes reached the
// file: a short count when the disk is full or something went, -1 for
// another error before any byte.
WORD ShortWrite(size_t done, int err) {
    if (done > 0 || IsFull(err))
        return static_cast<WORD>(done);
    return static_cast<WORD>(-1);
}

// _lwrite on a write-behind handle. The bytes join the buffer; a full buffer
// goes to the file first, and a call of a buffer's size or more goes
// straight after it. When a block fails the call's count is short (0, or
// the bytes of its own that went straight to the file before the failure)
// and the handle writes nothing more: every later call is short too, and
// _lcommit fails.
WORD WriteBehind(OpenedFile& f, const char* bytes, WORD wBytes) {
    if (f.failure != 0)
        return ShortWrite(0, f.failure);
    if (f.behind.empty())
        f.behind.resize(kWriteBehind);
    size_t count = wBytes;
    if (f.pending + count <= f.behind.size()) {
        std::memcpy(f.behind.data() + f.pending, bytes, count);
        f.pending += count;
        if (f.pending == f.behind.size() && !FlushBehind(f))
            return ShortWrite(0, f.failure);
        return wBytes;
    }
    // Fill the buffer up, hand it over, then keep or write the rest.
    size_t first = f.behind.size() - f.pending;
    std::memcpy(f.behind.data() + f.pending, bytes, first);
    f.pending = f.behind.size();
    if (!FlushBehind(f))
        return ShortWrite(0, f.failure);
    size_t rest = count - first;
    if (rest >= f.behind.size()) {
        int err;
        size_t put = WriteOnward(f, bytes + first, rest, &err);
        if (put != rest) {
            f.failure = err != 0 ? err : ENOSPC;
            return ShortWrite(first + put, f.failure);
        }
        return wBytes;
    }
    std::memcpy(f.behind.data(), bytes + first, rest);
    f.pending = rest;
    return wBytes;
}

}  // namespace

namespace {

// The open file that a read of wBytes into lpBuffer works on, as
// TransferFile gives it, once the read's fault point is passed (a fault
// gives nullptr with *early (WORD)-1).
std::shared_ptr<OpenedFile> FileToRead(HFILE hFile, LPSTR lpBuffer, WORD wBytes, WORD* early) {
    if (FaultHere(FaultPoint::LRead)) {
        *early = static_cast<WORD>(-1);
        return nullptr;
    }
    return TransferFile(hFile, lpBuffer, wBytes, early);
}

}  // namespace

WORD FAR PASCAL _lread(HFILE hFile, LPSTR lpBuffer, WORD wBytes) {
    WORD early = 0;
    std::shared_ptr<OpenedFile> file = FileToRead(hFile, lpBuffer, wBytes, &early);
    if (!file)
        return early;
    std::lock_guard<std::mutex> lock(file->mutex);
    OpenedFile& f = *file;
    if (!f.readAhead) {
        if (f.writeBehind && !FlushBehind(f))
            return static_cast<WORD>(-1);
        long got = ReadDirect(f.fd, lpBuffer, wBytes);
        return got < 0 ? static_cast<WORD>(-1) : static_cast<WORD>(got);
    }
    size_t done = 0;
    while (done < wBytes) {
        if (f.bufferPos == f.bufferEnd && wBytes - done >= kReadAhead / 2) {
            // A large read goes straight into the caller's buffer.
            ssize_t got;
            do {
                got = read(f.fd, lpBuffer + done, wBytes - done);
            } while (got < 0 && errno == EINTR);
            if (got < 0)
                return done > 0 ? static_cast<WORD>(done) : static_cast<WORD>(-1);
            if (got == 0)
                break;
            done += static_cast<size_t>(got);
            continue;
        }
        if (f.bufferPos == f.bufferEnd) {
            ssize_t got = Refill(f);
            if (got < 0)
                return done > 0 ? static_cast<WORD>(done) : static_cast<WORD>(-1);
            if (got == 0)
                break;
        }
        size_t n = std::min(f.bufferEnd - f.bufferPos, static_cast<size_t>(wBytes) - done);
        std::memcpy(lpBuffer + done, f.buffer.data() + f.bufferPos, n);
        f.bufferPos += n;
        done += n;
    }
    return static_cast<WORD>(done);
}

WORD FAR PASCAL ReadFileAt(HFILE hFile, LONG lOffset, LPSTR lpBuffer, WORD wBytes) {
    WORD early = 0;
    std::shared_ptr<OpenedFile> file = FileToRead(hFile, lpBuffer, wBytes, &early);
    if (!file)
        return early;
    // Only a handle opened for reading: no bytes wait behind it. The lock
    // is held only to learn the descriptor, so that reads of one file on
    // several threads run side by side; the handle is not closed meanwhile.
    int fd;
    {
        std::lock_guard<std::mutex> lock(file->mutex);
        fd = file->fd;
    }
    if (!file->readAhead || fd < 0 || lOffset < 0)
        return static_cast<WORD>(-1);
    long got = ReadDirect(fd, lpBuffer, wBytes, static_cast<off_t>(lOffset));
    return got < 0 ? static_cast<WORD>(-1) : static_cast<WORD>(got);
}

WORD FAR PASCAL _lwrite(HFILE hFile, LPCSTR lpBuffer, WORD wBytes) {
    if (FaultHere(FaultPoint::LWrite))
        return static_cast<WORD>(-1);
    WORD early = 0;
    std::shared_ptr<OpenedFile> file = TransferFile(hFile, lpBuffer, wBytes, &early);
    if (!file)
        return early;
    std::lock_guard<std::mutex> lock(file->mutex);
    if (file->readAhead)
        return static_cast<WORD>(-1);  // opened for reading only
    if (file->writeBehind)
        return WriteBehind(*file, lpBuffer, wBytes);
    int err;
    size_t done = WriteDirect(file->fd, lpBuffer, wBytes, &err);
    // A full disk shows as a short count; other errors before any byte fail.
    return done == wBytes ? wBytes : ShortWrite(done, err);
}

namespace {

// Closes a handle. A handle from OpenFileBeside has its content renamed over
// its name when commit is set and the close succeeded, and removed otherwise.
HFILE CloseFile(HFILE hFile, bool commit) {
    std::shared_ptr<OpenedFile> file = Files().Remove(hFile);
    if (!file)
        return HFILE_ERROR;
    std::lock_guard<std::mutex> lock(file->mutex);
    // A commit first hands over what is still behind; any other close of a
    // write-behind handle discards it with the temporary file.
    bool flushed = !commit || !file->writeBehind || FlushBehind(*file);
    int err = flushed ? 0 : file->failure;
    int fd = file->fd;
    file->fd = -1;
    if (commit && flushed)
        file->room.GiveBack(fd);
    if (close(fd) != 0 && err == 0)
        err = errno != 0 ? errno : EIO;
    bool closed = flushed && err == 0;
    // Whether the failure came while the bytes were written (or the file
    // was closed), or when the file was to take the name.
    bool writing = !closed;
    if (file->replaced) {
        if (commit && closed) {
            err = file->replaced->Commit();
            closed = err == 0;
        } else {
            file->replaced->Abort();  // nothing reaches the name
        }
    }
    if (!closed && commit)
        SetLastError(CommitError(err, writing));
    return closed ? 0 : HFILE_ERROR;
}

}  // namespace

HFILE FAR PASCAL _lclose(HFILE hFile) {
    const bool fault = FaultHere(FaultPoint::LClose);  // the file is closed all the same
    const HFILE closed = CloseFile(hFile, false);
    return fault ? HFILE_ERROR : closed;
}

LONG FAR PASCAL _llseek(HFILE hFile, LONG lOffset, int16_t iOrigin) {
    std::shared_ptr<OpenedFile> file = Files().Find(hFile);
    if (!file)
        return -1;
    if (iOrigin < 0 || iOrigin > 2)
        return -1;
    std::lock_guard<std::mutex> lock(file->mutex);
    OpenedFile& f = *file;
    if (f.writeBehind && !FlushBehind(f))
        return -1;  // the seek would move past bytes that never reached the file
    off_t offset = lOffset;
    int whence = iOrigin == 0 ? SEEK_SET : iOrigin == 1 ? SEEK_CUR : SEEK_END;
    if (whence == SEEK_CUR)
        offset -= static_cast<off_t>(f.bufferEnd - f.bufferPos);
    off_t pos = lseek(f.fd, offset, whence);
    if (pos < 0)
        return -1;
    f.bufferPos = f.bufferEnd = 0;
    f.at = pos;
    if (pos > 0x7FFFFFFF)
        return -1;
    return static_cast<LONG>(pos);
}

// ---------------------------------------------------------------------------
// Files written whole or not at all
// ---------------------------------------------------------------------------

HFILE FAR PASCAL OpenFileBeside(LPCSTR lpFileName, LPOFSTRUCT lpReOpenBuff) {
    OFSTRUCT scratch{};
    OFSTRUCT* of = lpReOpenBuff ? lpReOpenBuff : &scratch;
    std::string path;
    const bool fault = FaultHere(FaultPoint::OpenFileBeside);
    if (!ResolveForOpen(of, lpFileName != nullptr ? lpFileName : "", &path))
        return HFILE_ERROR;
    if (fault)
        return Fail(of, kAccessDenied);

    if (RefusedAsNotRegular(path))
        return Fail(of, kAccessDenied);
    auto replaced = std::make_unique<ReplacedFile>();
    int err = replaced->Begin(path);
    if (err != 0)
        return Fail(of, err == EISDIR ? kAccessDenied : DosErrorFor(err, path));
    auto file = std::make_shared<OpenedFile>();
    file->fd = replaced->ReleaseDescriptor();
    file->writeBehind = !replaced->Direct();
    file->replaced = std::move(replaced);
    HFILE h = Files().Add(std::move(file));
    if (h < 0)
        return Fail(of, kTooManyOpenFiles);
    return h;
}

HFILE FAR PASCAL _lcommit(HFILE hFile) {
    const bool fault = FaultHere(FaultPoint::LCommit);  // then nothing reaches the name
    const HFILE closed = CloseFile(hFile, !fault);
    if (fault)
        SetLastError(ERROR_WRITE_FAULT);
    return fault ? HFILE_ERROR : closed;
}

BOOL FAR PASCAL IsSameFile(LPCSTR lpName1, LPCSTR lpName2) {
    std::string path1, path2;
    if (lpName1 == nullptr || lpName2 == nullptr || !ResolveDosName(lpName1, &path1) ||
        !ResolveDosName(lpName2, &path2))
        return FALSE;
    struct stat st1, st2;
    if (stat(path1.c_str(), &st1) != 0 || stat(path2.c_str(), &st2) != 0)
        return FALSE;
    return st1.st_dev == st2.st_dev && st1.st_ino == st2.st_ino ? TRUE : FALSE;
}
