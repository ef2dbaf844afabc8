// OpenFileBeside, _lcommit and IsSameFile: a file the user named is replaced
// whole or not at all.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <grp.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "disklimit.h"
#include "kernel/dosnames.h"
#include "kernel/files.h"
#include "hostfiles.h"
#include "tempdir.h"
#include "windows.h"

namespace {

namespace fs = std::filesystem;

// The names in the current directory, hidden ones included.
std::vector<std::string> Entries() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator("."))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t ModeOf(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 ? (st.st_mode & 07777) : 0;
}

bool WriteAll(HFILE h, const std::string& bytes) {
    return _lwrite(h, bytes.data(), static_cast<WORD>(bytes.size())) == bytes.size();
}

using ztest::DiskLimit;

using ReplaceFileTest = TempDirTest;

// Whether the file system of the current directory has unnamed files.
bool HasUnnamedFiles() {
    int fd = open(".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

// The two ways of writing a new file: unnamed where the file system allows,
// and under a hidden name, as where it does not.
class BothWays {
  public:
    explicit BothWays(bool named) { zplatform::WriteNamedTemporaryFiles(named); }
    ~BothWays() { zplatform::WriteNamedTemporaryFiles(false); }
    BothWays(const BothWays&) = delete;
    BothWays& operator=(const BothWays&) = delete;
};

// While the new file is written the name keeps what it held, and nothing
// else shows in the directory but the hidden temporary file where the file
// system has no unnamed files.
TEST_F(ReplaceFileTest, NothingReachesTheNameBeforeTheCommit) {
    for (bool named : {false, true}) {
        SCOPED_TRACE(named ? "named" : "unnamed");
        BothWays way(named);
        WriteFile("old.tif", "old bytes");
        OFSTRUCT of;
        HFILE h = OpenFileBeside("OLD.TIF", &of);
        ASSERT_GE(h, 0);
        EXPECT_EQ(of.nErrCode, 0);
        EXPECT_EQ(std::string(of.szPathName),
                  zplatform::DosFormOfHostPath((dir_ / "old.tif").string()));
        ASSERT_TRUE(WriteAll(h, "new bytes, longer"));
        EXPECT_EQ(ReadFile("old.tif"), "old bytes");
        if (named || !HasUnnamedFiles()) {
            ASSERT_EQ(Entries().size(), 2u);  // the name and one hidden temporary file
            EXPECT_EQ(Entries()[0][0], '.');
        } else {
            EXPECT_EQ(Entries(), std::vector<std::string>{"old.tif"});
        }
        EXPECT_EQ(_lcommit(h), 0);
        EXPECT_EQ(ReadFile("old.tif"), "new bytes, longer");
        EXPECT_EQ(Entries(), std::vector<std::string>{"old.tif"});
        EXPECT_EQ(zplatform::OpenFileCount(), 0u);
    }
}

// A process killed outright (SIGKILL, no handler runs) in the middle of a
// write leaves no file in the directory, whether it was replacing a file
// or writing a new name: the new file had no name yet.
TEST_F(ReplaceFileTest, AHardKillLeavesNoFileBehind) {
    if (!HasUnnamedFiles())
        GTEST_SKIP() << "the file system of " << dir_ << " has no unnamed files (O_TMPFILE)";
    WriteFile("old.tif", "old");
    for (const char* name : {"old.tif", "new.tif"}) {
        SCOPED_TRACE(name);
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            OFSTRUCT of;
            HFILE h = OpenFileBeside(name, &of);
            std::string block(65535, 'n');
            for (int i = 0; h >= 0 && i < 20; i++)
                _lwrite(h, block.data(), 65535);
            if (write(ready[1], "w", 1) != 1)
                _exit(1);
            pause();
            _exit(0);
        }
        close(ready[1]);
        char c = 0;
        EXPECT_EQ(read(ready[0], &c, 1), 1);
        close(ready[0]);
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        EXPECT_EQ(Entries(), std::vector<std::string>{"old.tif"});
        EXPECT_EQ(ReadFile("old.tif"), "old");
    }
}

// A name that appears while a new file is written is replaced by the
// commit, as a name that existed is.
TEST_F(ReplaceFileTest, ANameMadeMeanwhileIsReplacedByTheCommit) {
    for (bool named : {false, true}) {
        SCOPED_TRACE(named ? "named" : "unnamed");
        BothWays way(named);
        fs::remove("late.tif");
        OFSTRUCT of;
        HFILE h = OpenFileBeside("late.tif", &of);
        ASSERT_GE(h, 0);
        ASSERT_TRUE(WriteAll(h, "written"));
        WriteFile("late.tif", "made meanwhile");
        EXPECT_EQ(_lcommit(h), 0);
        EXPECT_EQ(ReadFile("late.tif"), "written");
        EXPECT_EQ(Entries(), std::vector<std::string>{"late.tif"});
    }
}

TEST_F(ReplaceFileTest, ANewNameIsCreatedOnlyByTheCommitWithTheUmasksBits) {
    mode_t mask = umask(027);
    OFSTRUCT of;
    HFILE h = OpenFileBeside("New.Tif", &of);
    ASSERT_GE(h, 0);
    ASSERT_TRUE(WriteAll(h, "picture"));
    EXPECT_FALSE(fs::exists("New.Tif"));
    EXPECT_EQ(_lcommit(h), 0);
    umask(mask);
    EXPECT_EQ(ReadFile("New.Tif"), "picture");
    EXPECT_EQ(ModeOf("New.Tif"), 0640u);
}

TEST_F(ReplaceFileTest, CloseWithoutCommitLeavesTheNameAsItWas) {
    WriteFile("keep.tif", "kept");
    OFSTRUCT of;
    HFILE h = OpenFileBeside("keep.tif", &of);
    ASSERT_GE(h, 0);
    ASSERT_TRUE(WriteAll(h, "discarded"));
    EXPECT_EQ(_lclose(h), 0);
    h = OpenFileBeside("never.tif", &of);
    ASSERT_GE(h, 0);
    EXPECT_EQ(_lclose(h), 0);
    EXPECT_EQ(ReadFile("keep.tif"), "kept");
    EXPECT_EQ(Entries(), std::vector<std::string>{"keep.tif"});
    // A reset of the kernel discards what is still open.
    h = OpenFileBeside("keep.tif", &of);
    ASSERT_GE(h, 0);
    zplatform::ResetKernel();
    EXPECT_EQ(Entries(), std::vector<std::string>{"keep.tif"});
}

TEST_F(ReplaceFileTest, AFullDiskKeepsTheOldFileByteForByte) {
    std::string old(3000, 'o');
    WriteFile("full.tif", old);
    OFSTRUCT of;
    HFILE h = OpenFileBeside("full.tif", &of);
    ASSERT_GE(h, 0);
    {
        DiskLimit limit(1000);
        // More than a write-behind block: the call hands a block to the file.
        std::string big(65535, 'n');
        ASSERT_EQ(_lwrite(h, big.data(), 65535), 65535u);
        WORD put = _lwrite(h, big.data(), 65535);
        EXPECT_LT(put, 65535u);  // a short write, and the process lives on
    }
    EXPECT_EQ(_lclose(h), 0);
    EXPECT_EQ(ReadFile("full.tif"), old);
    EXPECT_EQ(Entries(), std::vector<std::string>{"full.tif"});
}

TEST_F(ReplaceFileTest, AFailedRenameReportsAnErrorAndRemovesTheTemporaryFile) {
    OFSTRUCT of;
    HFILE h = OpenFileBeside("target", &of);
    ASSERT_GE(h, 0);
    ASSERT_TRUE(WriteAll(h, "bytes"));
    fs::create_directory("target");  // a file cannot be renamed over a directory
    WriteFile("target/inside", "x");
    EXPECT_EQ(_lcommit(h), HFILE_ERROR);
    EXPECT_TRUE(fs::is_directory("target"));
    EXPECT_EQ(Entries(), std::vector<std::string>{"target"});
}

TEST_F(ReplaceFileTest, AReplacedFileKeepsItsPermissionBits) {
    for (mode_t mode : {0600u, 0751u, 0644u, 04755u}) {
        SCOPED_TRACE(mode);
        WriteFile("bits", "old");
        ASSERT_EQ(chmod("bits", mode), 0);
        OFSTRUCT of;
        HFILE h = OpenFileBeside("BITS", &of);
        ASSERT_GE(h, 0);
        ASSERT_TRUE(WriteAll(h, "new"));
        EXPECT_EQ(_lcommit(h), 0);
        EXPECT_EQ(ReadFile("bits"), "new");
        EXPECT_EQ(ModeOf("bits"), mode);
    }
}

// An access ACL as the kernel stores it in system.posix_acl_access: the
// owner's, one more user's, the group's, the mask and the others' entries.
std::string AccessAcl(uint32_t otherUser, int userPerm, int groupPerm, int otherPerm) {
    std::string acl;
    auto put32 = [&acl](uint32_t v) {
        for (int i = 0; i < 4; i++)
            acl += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    auto entry = [&](uint16_t tag, uint16_t perm, uint32_t id) {
        acl += static_cast<char>(tag & 0xFF);
        acl += static_cast<char>(tag >> 8);
        acl += static_cast<char>(perm & 0xFF);
        acl += static_cast<char>(perm >> 8);
        put32(id);
    };
    put32(2);                                                    // the format's version
    entry(0x01, static_cast<uint16_t>(userPerm), 0xFFFFFFFFu);   // the owner
    entry(0x02, 6, otherUser);                                   // a named user, rw
    entry(0x04, static_cast<uint16_t>(groupPerm), 0xFFFFFFFFu);  // the group
    entry(0x10, 6, 0xFFFFFFFFu);                                 // the mask, rw
    entry(0x20, static_cast<uint16_t>(otherPerm), 0xFFFFFFFFu);  // the others
    return acl;
}

std::string Attribute(const char* path, const char* name) {
    char value[256];
    ssize_t n = getxattr(path, name, value, sizeof value);
    return n < 0 ? std::string("(none: ") + std::strerror(errno) + ")"
                 : std::string(value, static_cast<size_t>(n));
}

bool Replace(const char* name, const std::string& bytes) {
    OFSTRUCT of;
    HFILE h = OpenFileBeside(name, &of);
    return h >= 0 && WriteAll(h, bytes) && _lcommit(h) == 0;
}

// A replaced file keeps its ACL (a colleague named in it keeps access) and
// its user.* attributes, whichever way the new file was made; an ACL that
// the directory's default gives new files does not come onto a file that
// had none.
TEST_F(ReplaceFileTest, AReplacedFileKeepsItsAclAndAttributes) {
    WriteFile("probe", "");
    if (setxattr("probe", "user.probe", "1", 1, 0) != 0 ||
        setxattr("probe", "system.posix_acl_access", AccessAcl(65534, 6, 4, 4).data(), 44, 0) != 0)
        GTEST_SKIP() << "the file system of " << dir_
                     << " keeps no user attributes or ACLs: " << std::strerror(errno);
    fs::remove("probe");
    const std::string acl = AccessAcl(65534, 6, 4, 0);
    fs::create_directory("shared");
    ASSERT_EQ(setxattr("shared", "system.posix_acl_default", acl.data(), acl.size(), 0), 0);
    for (bool named : {false, true}) {
        SCOPED_TRACE(named ? "named" : "unnamed");
        BothWays way(named);
        WriteFile("pic.tif", "old");
        ASSERT_EQ(setxattr("pic.tif", "user.origin", "scanner 7", 9, 0), 0);
        ASSERT_EQ(setxattr("pic.tif", "system.posix_acl_access", acl.data(), acl.size(), 0), 0);
        const mode_t mode = ModeOf("pic.tif");
        EXPECT_EQ(mode, 0660u);  // the mask stands for the group's bits
        ASSERT_TRUE(Replace("pic.tif", "new"));
        EXPECT_EQ(ReadFile("pic.tif"), "new");
        EXPECT_EQ(Attribute("pic.tif", "user.origin"), "scanner 7");
        EXPECT_EQ(Attribute("pic.tif", "system.posix_acl_access"), acl);
        EXPECT_EQ(ModeOf("pic.tif"), mode);

        // In a directory whose default ACL gives every new file an ACL.
        WriteFile("shared/plain.tif", "old");
        removexattr("shared/plain.tif", "system.posix_acl_access");
        ASSERT_EQ(chmod("shared/plain.tif", 0644), 0);
        ASSERT_TRUE(Replace("shared/plain.tif", "new"));
        EXPECT_EQ(ReadFile("shared/plain.tif"), "new");
        EXPECT_EQ(Attribute("shared/plain.tif", "system.posix_acl_access"),
                  std::string("(none: ") + std::strerror(ENODATA) + ")");
        EXPECT_EQ(ModeOf("shared/plain.tif"), 0644u);
        EXPECT_EQ(Entries(), (std::vector<std::string>{"pic.tif", "shared"}));
    }
}

// Run as root, a replaced file keeps another user's owner and group. A
// user who cannot give the new file the old one's owner (another user's
// file) or group (one the user is not in) is refused with EPERM, and the
// file stays as it was: it is not silently made the user's own.
TEST_F(ReplaceFileTest, TheOwnerIsKeptOrTheReplacementRefused) {
    if (geteuid() != 0)
        GTEST_SKIP() << "giving files to other users needs root";
    WriteFile("theirs.tif", "old");
    ASSERT_EQ(chown("theirs.tif", 65534, 65534), 0);
    ASSERT_EQ(chmod("theirs.tif", 0664), 0);
    ASSERT_TRUE(Replace("theirs.tif", "new"));
    struct stat st;
    ASSERT_EQ(stat("theirs.tif", &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0664u);

    // As user 1, group 1, in a directory anyone may write.
    ASSERT_EQ(chmod(".", 0777), 0);
    const struct {
        uid_t uid;
        gid_t gid;
        int begun;  // what Begin gives user 1
    } cases[] = {{65534, 65534, EPERM}, {1, 65534, EPERM}, {1, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.uid) + ":" + std::to_string(c.gid));
        WriteFile("file.tif", "old");
        ASSERT_EQ(chown("file.tif", c.uid, c.gid), 0);
        ASSERT_EQ(chmod("file.tif", 0666), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (setgroups(0, nullptr) != 0 || setgid(1) != 0 || setuid(1) != 0)
                _exit(100);
            zplatform::ReplacedFile file;
            int err = file.Begin((dir_ / "file.tif").string());
            if (err == 0 && (write(file.Descriptor(), "new", 3) != 3 || file.Commit() != 0))
                _exit(101);
            _exit(err);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.begun);
        ASSERT_EQ(stat("file.tif", &st), 0);
        EXPECT_EQ(st.st_uid, c.uid);
        EXPECT_EQ(st.st_gid, c.gid);
        EXPECT_EQ(ReadFile("file.tif"), c.begun == 0 ? "new" : "old");
        EXPECT_EQ(Entries(), (std::vector<std::string>{"file.tif", "theirs.tif"}));
    }
}

TEST_F(ReplaceFileTest, ASymbolicLinkStaysALinkAndItsFileIsReplaced) {
    fs::create_directory("real");
    WriteFile("real/pic.tif", "old");
    fs::create_symlink("real/pic.tif", "hop2");
    fs::create_symlink("hop2", "link.tif");
    fs::create_symlink("real/fresh.tif", "dangling.tif");
    for (const char* name : {"LINK.TIF", "dangling.tif"}) {
        SCOPED_TRACE(name);
        OFSTRUCT of;
        HFILE h = OpenFileBeside(name, &of);
        ASSERT_GE(h, 0);
        ASSERT_TRUE(WriteAll(h, "new"));
        EXPECT_EQ(_lcommit(h), 0);
    }
    EXPECT_TRUE(fs::is_symlink("link.tif"));
    EXPECT_TRUE(fs::is_symlink("hop2"));
    EXPECT_TRUE(fs::is_symlink("dangling.tif"));
    EXPECT_EQ(ReadFile("real/pic.tif"), "new");
    EXPECT_EQ(ReadFile("real/fresh.tif"), "new");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"dangling.tif", "hop2", "link.tif", "real"}));
}

TEST_F(ReplaceFileTest, APipeIsWrittenDirectly) {
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    int reader = open("pipe", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    OFSTRUCT of;
    HFILE h = OpenFileBeside("PIPE", &of);
    ASSERT_GE(h, 0);
    ASSERT_TRUE(WriteAll(h, "through"));
    char buf[16] = {};
    EXPECT_EQ(read(reader, buf, sizeof buf), 7);  // there before the commit
    EXPECT_EQ(std::string(buf), "through");
    EXPECT_EQ(_lcommit(h), 0);
    close(reader);
    struct stat st;
    ASSERT_EQ(lstat("pipe", &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(Entries(), std::vector<std::string>{"pipe"});
}

TEST_F(ReplaceFileTest, AnInheritedDescriptorIsWrittenAsItIsOpenNeverTruncated) {
    WriteFile("log", "earlier\n");
    int appending = open("log", O_WRONLY | O_APPEND);
    ASSERT_GE(appending, 0);
    WriteFile("plain", "0123456789");
    int plain = open("plain", O_WRONLY);
    ASSERT_GE(plain, 0);
    ASSERT_EQ(lseek(plain, 2, SEEK_SET), 2);
    fs::create_symlink("/proc/self/fd/" + std::to_string(plain), "viasymlink");
    const struct {
        std::string name;
        const char* file;
        const char* expected;
    } cases[] = {
        {"/dev/fd/" + std::to_string(appending), "log", "earlier\nA"},
        {"/proc/self/fd/" + std::to_string(appending), "log", "earlier\nAB"},
        {"viasymlink", "plain", "01C3456789"},
        {"/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(appending), "log",
         "earlier\nABD"},
    };
    const char* bytes[] = {"A", "B", "C", "D"};
    for (size_t i = 0; i < std::size(cases); i++) {
        SCOPED_TRACE(cases[i].name);
        OFSTRUCT of;
        HFILE h = OpenFileBeside(cases[i].name.c_str(), &of);
        ASSERT_GE(h, 0);
        ASSERT_TRUE(WriteAll(h, bytes[i]));
        EXPECT_EQ(_lcommit(h), 0);
        EXPECT_EQ(ReadFile(cases[i].file), cases[i].expected);
    }
    EXPECT_TRUE(fs::is_symlink("viasymlink"));
    close(appending);
    close(plain);
}

TEST_F(ReplaceFileTest, ADescriptorOfAFileTheProcessOpenedIsRefused) {
    WriteFile("input.cut", "input");
    OFSTRUCT of;
    HFILE input = OpenFile("input.cut", &of, OF_READ);
    ASSERT_GE(input, 0);
    // Find the input's descriptor among this process's.
    int found = -1;
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (fs::read_symlink(e.path(), ec) == dir_ / "input.cut")
            found = std::stoi(e.path().filename().string());
    }
    ASSERT_GE(found, 0);
    EXPECT_EQ(OpenFileBeside(("/dev/fd/" + std::to_string(found)).c_str(), &of), HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, 5);
    _lclose(input);
    EXPECT_EQ(ReadFile("input.cut"), "input");
}

TEST_F(ReplaceFileTest, NamesThatCannotBeWrittenFailWithTheDosError) {
    fs::create_directory("Dir");
    const struct {
        const char* name;
        WORD error;
    } cases[] = {
        {"DIR", 5}, {"dir\\", 5}, {"MISSING\\X.TIF", 3}, {"", 2}, {"A*.TIF", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OFSTRUCT of;
        EXPECT_EQ(OpenFileBeside(c.name, &of), HFILE_ERROR);
        EXPECT_EQ(of.nErrCode, c.error);
    }
    EXPECT_EQ(Entries(), std::vector<std::string>{"Dir"});
    EXPECT_EQ(zplatform::OpenFileCount(), 0u);
}

TEST_F(ReplaceFileTest, CommitOnAnOrdinaryHandleClosesIt) {
    WriteFile("plain", "x");
    OFSTRUCT of;
    HFILE h = OpenFile("plain", &of, OF_READ);
    ASSERT_GE(h, 0);
    EXPECT_EQ(_lcommit(h), 0);
    EXPECT_EQ(_lcommit(h), HFILE_ERROR);
    EXPECT_EQ(_lclose(h), HFILE_ERROR);
    EXPECT_EQ(zplatform::OpenFileCount(), 0u);
}

TEST_F(ReplaceFileTest, ATerminationSignalRemovesTheTemporaryFile) {
    WriteFile("sig.tif", "old");
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        for (bool named : {false, true}) {
            SCOPED_TRACE(std::to_string(sig) + (named ? " named" : " unnamed"));
            BothWays way(named);
            EXPECT_EXIT(
                {
                    OFSTRUCT of;
                    HFILE h = OpenFileBeside("sig.tif", &of);
                    if (h >= 0 && WriteAll(h, "partial"))
                        raise(sig);
                    _exit(0);
                },
                ::testing::KilledBySignal(sig), "");
            EXPECT_EQ(ReadFile("sig.tif"), "old");
            EXPECT_EQ(Entries(), std::vector<std::string>{"sig.tif"});
        }
}

// Asked for, an empty file is written in place: a reader holding it open
// sees the content, and an abandoned write leaves it empty again. A file
// with content is replaced as ever, and so is an empty one unless asked.
TEST_F(ReplaceFileTest, AnEmptyFileIsWrittenInPlaceWhenAsked) {
    using Empty = zplatform::ReplacedFile::EmptyFile;
    const struct {
        const char* content;
        Empty empty;
        bool commit;
        bool inPlace;
    } cases[] = {
        {"", Empty::kWrittenInPlace, true, true},
        {"", Empty::kWrittenInPlace, false, true},
        {"old", Empty::kWrittenInPlace, true, false},
        {"", Empty::kReplaced, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.content) + (c.commit ? " committed" : " aborted"));
        WriteFile("held.png", c.content);
        int held = open("held.png", O_RDONLY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        zplatform::ReplacedFile file;
        ASSERT_EQ(file.Begin((dir_ / "held.png").string(), c.empty), 0);
        EXPECT_EQ(file.Direct(), c.inPlace);
        ASSERT_EQ(write(file.Descriptor(), "picture", 7), 7);
        if (c.commit)
            EXPECT_EQ(file.Commit(), 0);
        else
            file.Abort();
        char buf[16] = {};
        ssize_t got = pread(held, buf, sizeof buf, 0);
        close(held);
        std::string expectedName = c.commit ? "picture" : c.content;
        std::string expectedHeld = c.inPlace ? expectedName : c.content;
        EXPECT_EQ(std::string(buf, got > 0 ? static_cast<size_t>(got) : 0), expectedHeld);
        EXPECT_EQ(ReadFile("held.png"), expectedName);
        EXPECT_EQ(Entries(), std::vector<std::string>{"held.png"});
    }
}

TEST_F(ReplaceFileTest, SameFileComparesFilesNotNames) {
    fs::create_directory("Sub");
    WriteFile("Sub/pic.cut", "picture");
    WriteFile("other.cut", "picture");
    fs::create_hard_link("Sub/pic.cut", "hard.cut");
    fs::create_symlink("Sub/pic.cut", "soft.cut");
    const struct {
        const char* a;
        const char* b;
        BOOL same;
    } cases[] = {
        {"Sub/pic.cut", "SUB\\PIC.CUT", TRUE},
        {"sub\\pic.cut", ".\\SUB\\..\\SUB\\PIC.CUT", TRUE},
        {"SUB\\PIC.CUT", "HARD.CUT", TRUE},
        {"SOFT.CUT", "sub/pic.cut", TRUE},
        {"soft.cut", "hard.cut", TRUE},
        {"Sub/pic.cut", "other.cut", FALSE},
        {"Sub/pic.cut", "missing.cut", FALSE},
        {"missing.cut", "missing.cut", FALSE},
        {"Sub/pic.cut", "", FALSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(IsSameFile(c.a, c.b), c.same);
        EXPECT_EQ(IsSameFile(c.b, c.a), c.same);
    }
    EXPECT_FALSE(IsSameFile(nullptr, "other.cut"));
}

// Writing behind: the bytes reach the file exactly whatever the sizes of
// the writes, and a disk that fills up is reported by a short _lwrite or a
// failed _lcommit before any success, with nothing written after it and the
// old file kept.

std::string Bytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(rng());
    return s;
}

// Write sizes around the block size, many small ones, and the largest.
const std::vector<std::vector<WORD>> kSequences = {
    {1, 2, 3, 65530, 1, 65535, 7},
    {65535, 65535, 65535, 2},
    {2560, 2560, 2560, 2560, 2560, 2560, 2560, 2560, 2560, 2560, 2560, 2560,
     2560, 2560, 2560, 2560, 2560, 2560, 2560, 2560, 2560, 2560, 2560, 2560,
     2560, 2560, 2560, 2560, 320,  320,  320,  320,  186,  65535},
    {65536 - 8, 8, 8, 65535},
};

TEST_F(ReplaceFileTest, TheFileHoldsEveryByteInOrderAndTheNameOnlyAfterTheCommit) {
    for (const auto& sizes : kSequences) {
        WriteFile("pic.tif", "old");
        OFSTRUCT of;
        HFILE h = OpenFileBeside("PIC.TIF", &of);
        ASSERT_GE(h, 0);
        std::string expected;
        unsigned seed = 1;
        for (WORD n : sizes) {
            std::string part = Bytes(n, seed++);
            ASSERT_EQ(_lwrite(h, part.data(), n), n);
            expected += part;
            // The position counts what is still behind.
            ASSERT_EQ(_llseek(h, 0, 1), static_cast<LONG>(expected.size()));
        }
        EXPECT_EQ(ReadFile("pic.tif"), "old");
        ASSERT_EQ(_lcommit(h), 0);
        EXPECT_EQ(ReadFile("pic.tif"), expected);
        EXPECT_EQ(Entries(), std::vector<std::string>{"pic.tif"});
    }
}

TEST_F(ReplaceFileTest, ASeekWritesWhatIsBehindFirst) {
    OFSTRUCT of;
    HFILE h = OpenFileBeside("seek.tif", &of);
    ASSERT_GE(h, 0);
    std::string body = Bytes(3000, 5);
    ASSERT_EQ(_lwrite(h, body.data(), 3000), 3000u);
    ASSERT_EQ(_llseek(h, 4, 0), 4);
    ASSERT_EQ(_lwrite(h, "ABCD", 4), 4u);
    ASSERT_EQ(_llseek(h, 0, 2), 3000);
    ASSERT_EQ(_lwrite(h, "end", 3), 3u);
    ASSERT_EQ(_lcommit(h), 0);
    body.replace(4, 4, "ABCD");
    EXPECT_EQ(ReadFile("seek.tif"), body + "end");
}

// A handle of OpenFile writes straight through: its bytes are in the file
// at once, so a program that never looks at _lclose's result loses nothing.
TEST_F(ReplaceFileTest, AnOrdinaryHandleWritesStraightThrough) {
    OFSTRUCT of;
    HFILE h = OpenFile("plain.tif", &of, OF_CREATE | OF_WRITE);
    ASSERT_GE(h, 0);
    ASSERT_EQ(_lwrite(h, "abc", 3), 3u);
    EXPECT_EQ(ReadFile("plain.tif"), "abc");
    {
        DiskLimit disk(5);
        EXPECT_EQ(_lwrite(h, "defg", 4), 2u);
    }
    EXPECT_EQ(_lclose(h), 0);
    EXPECT_EQ(ReadFile("plain.tif"), "abcde");
}

// The bytes of the file at path on the disk, in its blocks; -1 when it
// cannot be found.
long long BytesOnDisk(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 ? static_cast<long long>(st.st_blocks) * 512 : -1;
}

// Whether room is asked for ahead of a file's end in the current directory
// (on ext4 only), and given there.
bool GivesRoomAhead() {
    struct statfs where;
    if (statfs(".", &where) != 0 || where.f_type != EXT4_SUPER_MAGIC)
        return false;
    int fd = open("probe", O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool gives = fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, 1 << 20) == 0;
    close(fd);
    unlink("probe");
    return gives;
}

// A file written in pieces, beside one written the same way without asking:
// nothing more is asked for while it is small (a file system may hold room
// past the end of both, as some do of their own accord); past its first
// megabyte, room well ahead of its end; after GiveBack, no more than its
// bytes take, and those are the bytes written.
TEST_F(ReplaceFileTest, RoomIsAskedAheadOfALargeFileAndGivenBackAtItsEnd) {
    const bool gives = GivesRoomAhead();
    const size_t kPiece = 65536;
    const std::string bytes = Bytes(48 * kPiece + 1000, 3);  // just over 3 MiB
    int fd = open("grow.pgm", O_CREAT | O_RDWR | O_CLOEXEC, 0644);
    int plain = open("plain.pgm", O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_GE(plain, 0);
    zplatform::RoomAhead room;
    for (size_t at = 0; at < bytes.size(); at += kPiece) {
        const size_t n = std::min(kPiece, bytes.size() - at);
        room.Before(fd, static_cast<long long>(at), n);
        ASSERT_EQ(write(fd, bytes.data() + at, n), static_cast<ssize_t>(n));
        ASSERT_EQ(write(plain, bytes.data() + at, n), static_cast<ssize_t>(n));
        if (at + n == 8 * kPiece) {
            EXPECT_LE(BytesOnDisk("grow.pgm"), BytesOnDisk("plain.pgm") + 4096);
        }
    }
    close(plain);
    if (gives) {
        EXPECT_GE(BytesOnDisk("grow.pgm"), static_cast<long long>(bytes.size()) + (4 << 20));
    }
    room.GiveBack(fd);
    if (gives) {
        EXPECT_LE(BytesOnDisk("grow.pgm"), static_cast<long long>(bytes.size()) + 65536);
    }
    close(fd);
    EXPECT_EQ(ReadFile("grow.pgm"), bytes);
    if (!gives)
        GTEST_SKIP()
            << "no room is asked for ahead on this file system: only the bytes were checked";
}

// For a disk that fills at each of these sizes, rows of 2560 bytes are
// written until one comes back short, then the limit is lifted: the
// failure was reported by an _lwrite or by _lcommit, never both a full
// count everywhere and a success; nothing goes to the file after it; the
// old file stays byte for byte and no temporary file is left. A file of
// 204800 bytes (several blocks), and one past the megabyte from which the
// disk's room is asked for ahead of the writes, which holds no more room
// than its bytes take once committed.
TEST_F(ReplaceFileTest, AFullDiskIsReportedBeforeAnySuccessAndEndsTheWriting) {
    const size_t kRow = 2560;
    struct Case {
        size_t rows;
        std::vector<long> limits;
    };
    const long kLarge = 1300 * 2560;
    const Case cases[] = {
        {80,
         {0L, 1L, 2559L, 65535L, 65536L, 65537L, 131072L + 100, 196608L, 80 * 2560 - 1, 80 * 2560}},
        {1300, {(1L << 20) + 100, kLarge - 70000, kLarge - 1, kLarge}},
    };
    for (const Case& c : cases) {
        const size_t kRows = c.rows, kTotal = kRow * kRows;
        const std::string old = Bytes(kTotal + 5000, 9);
        const std::string rows = Bytes(kTotal, 10);
        for (long limit : c.limits) {
            SCOPED_TRACE(limit);
            WriteFile("full.tif", old);
            OFSTRUCT of;
            HFILE h = OpenFileBeside("full.tif", &of);
            ASSERT_GE(h, 0);
            size_t shortAt = kRows;
            HFILE committed = HFILE_ERROR;
            {
                DiskLimit disk(limit);
                for (size_t i = 0; i < kRows && shortAt == kRows; i++)
                    if (_lwrite(h, rows.data() + i * kRow, kRow) != kRow)
                        shortAt = i;
                if (shortAt == kRows)
                    committed = _lcommit(h);
            }
            if (limit >= static_cast<long>(kTotal)) {
                EXPECT_EQ(shortAt, kRows);
                EXPECT_EQ(committed, 0);
                EXPECT_EQ(ReadFile("full.tif"), rows);
                EXPECT_LE(BytesOnDisk("full.tif"), static_cast<long long>(kTotal) + 65536);
            } else {
                if (shortAt < kRows) {
                    // With room again, the handle still writes nothing.
                    EXPECT_NE(_lwrite(h, rows.data(), kRow), kRow);
                    EXPECT_EQ(_lcommit(h), HFILE_ERROR);
                } else {
                    EXPECT_EQ(committed, HFILE_ERROR);
                }
                EXPECT_EQ(ReadFile("full.tif"), old);
            }
            EXPECT_EQ(Entries(), std::vector<std::string>{"full.tif"});
        }
    }
}

}  // namespace
