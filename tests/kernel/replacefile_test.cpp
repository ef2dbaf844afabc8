// OpenFileBeside, _lcommit and IsSameFile: a file the user named is replaced
// whole or not at all.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "disklimit.h"
#include "kernel/dosnames.h"
#include "kernel/files.h"
#include "kernel/replacefile.h"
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

TEST_F(ReplaceFileTest, NothingReachesTheNameBeforeTheCommit) {
    WriteFile("old.tif", "old bytes");
    OFSTRUCT of;
    HFILE h = OpenFileBeside("OLD.TIF", &of);
    ASSERT_GE(h, 0);
    EXPECT_EQ(of.nErrCode, 0);
    EXPECT_EQ(std::string(of.szPathName),
              zplatform::DosFormOfHostPath((dir_ / "old.tif").string()));
    ASSERT_TRUE(WriteAll(h, "new bytes, longer"));
    EXPECT_EQ(ReadFile("old.tif"), "old bytes");
    EXPECT_EQ(Entries().size(), 2u);  // the name and one hidden temporary file
    EXPECT_EQ(Entries()[0][0], '.');
    EXPECT_EQ(_lcommit(h), 0);
    EXPECT_EQ(ReadFile("old.tif"), "new bytes, longer");
    EXPECT_EQ(Entries(), std::vector<std::string>{"old.tif"});
    EXPECT_EQ(zplatform::OpenFileCount(), 0u);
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
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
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

// For a disk that fills at each of these sizes, rows of 2560 bytes are
// written until one comes back short, then the limit is lifted: the
// failure was reported by an _lwrite or by _lcommit, never both a full
// count everywhere and a success; nothing goes to the file after it; the
// old file stays byte for byte and no temporary file is left.
TEST_F(ReplaceFileTest, AFullDiskIsReportedBeforeAnySuccessAndEndsTheWriting) {
    const size_t kRow = 2560, kRows = 80, kTotal = kRow * kRows;  // 204800: several blocks
    const std::string old = Bytes(kTotal + 5000, 9);
    const std::string rows = Bytes(kTotal, 10);
    for (long limit : {0L, 1L, 2559L, 65535L, 65536L, 65537L, 131072L + 100, 196608L,
                       static_cast<long>(kTotal) - 1, static_cast<long>(kTotal)}) {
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

}  // namespace
