// OpenFile and the _l* routines on real files in a temporary directory.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

#include "../support/asuser.h"
#include "../support/disklimit.h"
#include "../support/fifo.h"
#include "kernel/dosnames.h"
#include "kernel/files.h"
#include "tempdir.h"
#include "windows.h"

namespace {

namespace fs = std::filesystem;

// Reads to the end in pieces of up to 1000 bytes. The error value is 65535 as a WORD, so it must
// be caught before append, which would otherwise copy far past buf. An error ends the text just as
// the end of the file does, and the caller's compare then shows the missing bytes.
std::string Slurp(HFILE h) {
    std::string all;
    char buf[1000];
    for (;;) {
        WORD got = _lread(h, buf, sizeof buf);
        if (got == 0 || got == static_cast<WORD>(-1))
            break;
        all.append(buf, got);
    }
    return all;
}

// The temporary directory as a DOS name, upper-cased as the programs write it.
std::string DosUpper(const fs::path& p) {
    std::string dos = zplatform::DosFormOfHostPath(p.string());
    AnsiUpper(dos.data());
    return dos;
}

using FilesTest = TempDirTest;

// Random bytes of the given size written to name, and opened for reading.
std::string WriteRandomFile(const char* name, size_t size, unsigned seed) {
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 rng(seed);
    std::string content(size, '\0');
    for (char& c : content)
        c = static_cast<char>(rng());
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before a test opens it.
    std::ofstream(name, std::ios::binary) << content;
    return content;
}

// Each spelling must lead to one of two files whose contents differ, so reading the content tells
// which one was reached. The spellings mix case, both separators, doubled separators, the drive
// with and without a path, and steps up and down.
TEST_F(FilesTest, NamesResolveWithoutRegardToCaseThroughEitherSeparator) {
    fs::create_directories("Pics/Old");
    WriteFile("photo.cut", "top");
    WriteFile("Pics/Old/Photo.Cut", "deep");
    // In the case with three steps up, PICS\OLD leads two levels down, so the third step leaves
    // the temporary directory. The name must then go back in through the directory's own name.
    const struct {
        std::string name;
        const char* content;
    } cases[] = {
        {"photo.cut", "top"},
        {"PHOTO.CUT", "top"},
        {"PICS\\OLD\\PHOTO.CUT", "deep"},
        {"pics/old\\photo.CUT", "deep"},
        {".\\PICS\\..\\PHOTO.CUT", "top"},
        {"PICS\\\\OLD//PHOTO.CUT", "deep"},
        {DosUpper(dir_) + "\\PICS\\OLD\\PHOTO.CUT", "deep"},
        {"c:" + dir_.string() + "/photo.cut", "top"},
        {"C:PHOTO.CUT", "top"},
        {"PICS\\OLD\\..\\..\\..\\" + dir_.filename().string() + "\\PHOTO.CUT", "top"},
        {"..\\" + dir_.filename().string() + "\\PICS\\OLD\\PHOTO.CUT", "deep"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OFSTRUCT of;
        HFILE h = OpenFile(c.name.c_str(), &of, OF_READ);
        ASSERT_GE(h, 0);
        EXPECT_EQ(Slurp(h), c.content);
        EXPECT_EQ(_lclose(h), 0);
    }
    OFSTRUCT of;
    EXPECT_EQ(OpenFile("D:\\PHOTO.CUT", &of, OF_READ), HFILE_ERROR);
}

// Two files whose names differ in case alone stand side by side, so a lookup that took the first
// match without regard to case would open the wrong one for one of the two names.
TEST_F(FilesTest, AnExactMatchComesFirstAndNewFilesKeepTheNameAsGiven) {
    WriteFile("a.txt", "small");
    WriteFile("A.TXT", "capital");
    fs::create_directory("Pics");
    OFSTRUCT of;
    HFILE h = OpenFile("A.TXT", &of, OF_READ);
    ASSERT_GE(h, 0);
    EXPECT_EQ(Slurp(h), "capital");
    _lclose(h);
    h = OpenFile("a.txt", &of, OF_READ);
    ASSERT_GE(h, 0);
    EXPECT_EQ(Slurp(h), "small");
    _lclose(h);

    // The directory part matches case-insensitively, the new name is kept.
    h = OpenFile("PICS\\New.Cut", &of, OF_CREATE | OF_CANCEL | OF_WRITE);
    ASSERT_GE(h, 0);
    EXPECT_EQ(_lwrite(h, "xyz", 3), 3);
    _lclose(h);
    // The bytes are in the existing Pics folder and no second folder PICS has appeared. The path
    // handed back mixes the two sources: Pics as it is on disk, New.Cut as the caller wrote it.
    EXPECT_EQ(ReadFile("Pics/New.Cut"), "xyz");
    EXPECT_FALSE(fs::exists("PICS"));
    EXPECT_STREQ(of.szPathName,
                 (zplatform::DosFormOfHostPath(dir_.string()) + "\\Pics\\New.Cut").c_str());
}

TEST_F(FilesTest, CreateTruncatesAnExistingFileFoundWithoutRegardToCase) {
    WriteFile("old.cut", "0123456789");
    OFSTRUCT of;
    HFILE h = OpenFile("OLD.CUT", &of, OF_CREATE | OF_CANCEL | OF_WRITE);
    ASSERT_GE(h, 0);
    EXPECT_EQ(_lwrite(h, "ab", 2), 2);
    _lclose(h);
    // Two bytes written over ten leave "ab", not "ab23456789", so the old content was cut off at
    // the open. No OLD.CUT beside it shows that the existing entry was used.
    EXPECT_EQ(ReadFile("old.cut"), "ab");
    EXPECT_FALSE(fs::exists("OLD.CUT"));
}

// Runs one table of names and flags through OpenFile. The error codes are the DOS ones: 2 for a
// file not found, 3 for a path not found or not valid, 5 for access denied. A missing last part
// gives 2, and a missing directory before it gives 3.
TEST_F(FilesTest, OpenFileFlagsBehaveAsTheProgramsRelyOn) {
    WriteFile("here.cut", "data");
    fs::create_directory("sub");
    // One character more than a single name may have on the host. The row with exactly NAME_MAX
    // characters must still parse, so the two rows mark both sides of the bound.
    const std::string tooLong(NAME_MAX + 1, 'A');
    // Zero is the answer of OF_PARSE, which just works out the name and opens nothing. Handle is
    // any number from 0 up; for OF_EXIST it stands for a file that was found and is already closed
    // again, as the count of open files below shows.
    enum Outcome { Fails, Zero, Handle };
    const struct {
        const char* what;
        std::string name;
        WORD flags;
        Outcome outcome;
        WORD errCode;  // when it fails
    } cases[] = {
        {"exist", "HERE.CUT", OF_EXIST, Handle, 0},
        {"exist, missing", "GONE.CUT", OF_EXIST, Fails, 2},
        {"exist+prompt", "HERE.CUT", OF_EXIST | OF_PROMPT | OF_CANCEL, Handle, 0},
        {"exist+prompt, missing", "GONE.CUT", OF_EXIST | OF_PROMPT | OF_CANCEL, Fails, 2},
        {"exist, directory", "SUB", OF_EXIST, Fails, 5},
        {"exist, missing directory", "NODIR\\HERE.CUT", OF_EXIST, Fails, 3},
        {"read, missing", "GONE.CUT", OF_READ, Fails, 2},
        {"read, missing directory", "NODIR\\X.CUT", OF_READ, Fails, 3},
        {"read, file as directory", "HERE.CUT\\X.CUT", OF_READ, Fails, 3},
        {"read, directory", "SUB", OF_READ, Fails, 5},
        {"write, directory", "SUB", OF_WRITE, Fails, 5},
        {"create, directory", "sub", OF_CREATE | OF_CANCEL | OF_WRITE, Fails, 5},
        {"create, missing directory", "NODIR\\NEW.CUT", OF_CREATE | OF_CANCEL | OF_WRITE, Fails, 3},
        {"parse", "C:\\ANY\\WHERE\\NEW.CUT", OF_PARSE, Zero, 0},
        {"parse relative", "..\\NEW.CUT", OF_PARSE, Zero, 0},
        {"parse mixed separators", "a/b\\c.cut", OF_PARSE, Zero, 0},
        {"parse drive only", "C:", OF_PARSE, Zero, 0},
        {"parse longest component", std::string(NAME_MAX, 'B'), OF_PARSE, Zero, 0},
        {"parse empty", "", OF_PARSE, Fails, 2},
        {"parse star", "*.CUT", OF_PARSE, Fails, 3},
        {"parse question mark", "PH?TO.CUT", OF_PARSE, Fails, 3},
        {"parse control character", "PH\x01TO.CUT", OF_PARSE, Fails, 3},
        {"parse other drive", "A:PHOTO.CUT", OF_PARSE, Fails, 3},
        {"parse long component", "C:\\" + tooLong + "\\X.CUT", OF_PARSE, Fails, 3},
        {"read, wildcard", "*.CUT", OF_READ, Fails, 3},
        {"delete, missing", "GONE.CUT", OF_DELETE, Fails, 2},
        {"delete, directory", "SUB", OF_DELETE, Fails, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OFSTRUCT of;
        // The fill has no zero byte in it, so the length check after the switch passes only if
        // OpenFile has written a terminated name, in the failing rows too.
        std::memset(&of, 0x55, sizeof of);
        HFILE h = OpenFile(c.name.c_str(), &of, c.flags);
        switch (c.outcome) {
            case Fails:
                EXPECT_EQ(h, HFILE_ERROR);
                EXPECT_EQ(of.nErrCode, c.errCode);
                break;
            case Zero:
                EXPECT_EQ(h, 0);
                break;
            case Handle:
                EXPECT_GE(h, 0);
                break;
        }
        EXPECT_LT(std::strlen(of.szPathName), sizeof of.szPathName);
        EXPECT_EQ(zplatform::OpenFileCount(), 0u);  // nothing is left open by these
    }
    // The rows that tried to create, write or delete the directory left it in place, and the rows
    // on the existing file did not change its content.
    EXPECT_TRUE(fs::is_directory("sub"));
    EXPECT_EQ(ReadFile("here.cut"), "data");

    OFSTRUCT of;
    EXPECT_NE(OpenFile("HERE.CUT", &of, OF_DELETE), HFILE_ERROR);
    EXPECT_FALSE(fs::exists("here.cut"));
}

TEST_F(FilesTest, AFileThatMayNotBeOpenedIsAccessDenied) {
    OFSTRUCT of;
    // Permission bits do not hold back root, so removing them proves something just for an
    // ordinary user. Run as root, the test needs a file that refuses writing by other means, and
    // is skipped if there is none.
    if (geteuid() != 0) {
        WriteFile("locked.cut", "x");
        fs::permissions("locked.cut", fs::perms::none);
        EXPECT_EQ(OpenFile("LOCKED.CUT", &of, OF_READ), HFILE_ERROR);
        EXPECT_EQ(of.nErrCode, 5);
    } else if (fs::exists("/sys/kernel/notes")) {
        // Root may read anything; this file refuses writing even to root.
        EXPECT_EQ(OpenFile("C:\\SYS\\KERNEL\\NOTES", &of, OF_WRITE), HFILE_ERROR);
        EXPECT_EQ(of.nErrCode, 5);
    } else {
        GTEST_SKIP() << "no file here refuses access";
    }
}

TEST_F(FilesTest, PathNameIsBoundedAndNeverOverrun) {
    // The guard lies right behind the structure, and both get the same fill, so a write past the
    // end of szPathName, its last field, would show as a changed guard byte.
    struct Guarded {
        OFSTRUCT of;
        char guard[64];
    } g;
    std::memset(&g, 0x7A, sizeof g);
    std::string longName;
    // Ten parts of 11 characters and ten of 12 make 230, and PHOTO.CUT brings the name to 239,
    // well over what szPathName can hold.
    for (int i = 0; i < 20; ++i)
        longName += "DIRECTORY" + std::to_string(i) + "\\";
    longName += "PHOTO.CUT";
    EXPECT_EQ(OpenFile(longName.c_str(), &g.of, OF_READ), HFILE_ERROR);
    EXPECT_EQ(g.of.nErrCode, 3);
    // The name is cut, not left out: it fills the field up to the last byte, which holds the zero.
    // This is so although the open itself failed, with 3 for the missing first directory.
    EXPECT_EQ(std::strlen(g.of.szPathName), sizeof g.of.szPathName - 1);
    for (char c : g.guard)
        ASSERT_EQ(c, 0x7A);

    // On success the name is the fully qualified one.
    WriteFile("photo.cut", "p");
    HFILE h = OpenFile("PHOTO.CUT", &g.of, OF_READ);
    ASSERT_GE(h, 0);
    // The structure is used again and still holds error 3 and the long name, so a successful open
    // must overwrite both. The expected name is cut to 127 characters too, since the temporary
    // directory may itself have a long path.
    EXPECT_EQ(g.of.nErrCode, 0);
    EXPECT_EQ(std::string(g.of.szPathName),
              (zplatform::DosCurrentDirectory() + "\\photo.cut").substr(0, 127));
}

TEST_F(FilesTest, WrongClosedAndMisusedHandlesFail) {
    WriteFile("f.cut", "abc");
    OFSTRUCT of;
    HFILE h = OpenFile("F.CUT", &of, OF_READ);
    ASSERT_GE(h, 0);
    char buf[4] = {};
    EXPECT_EQ(_lwrite(h, "x", 1), static_cast<WORD>(-1));  // opened for reading
    // A count of zero succeeds even with a null buffer, while a null buffer with bytes to move is
    // an error. The write handle below keeps the same rule.
    EXPECT_EQ(_lread(h, nullptr, 0), 0);
    EXPECT_EQ(_lread(h, nullptr, 3), static_cast<WORD>(-1));
    EXPECT_EQ(_lclose(h), 0);
    // Closed: every call fails.
    EXPECT_EQ(_lread(h, buf, 3), static_cast<WORD>(-1));
    EXPECT_EQ(_lwrite(h, buf, 3), static_cast<WORD>(-1));
    EXPECT_EQ(_llseek(h, 0, 0), -1);
    EXPECT_EQ(_lclose(h), HFILE_ERROR);
    // A new file does not take the number just closed.
    HFILE h2 = OpenFile("F.CUT", &of, OF_READ);
    ASSERT_GE(h2, 0);
    // Were the number given out again at once, a caller still holding the old handle would read or
    // close the new file without noticing.
    EXPECT_NE(h2, h);
    _lclose(h2);

    HFILE w = OpenFile("W.CUT", &of, OF_CREATE | OF_WRITE);
    ASSERT_GE(w, 0);
    EXPECT_EQ(_lread(w, buf, 3), static_cast<WORD>(-1));  // opened for writing
    EXPECT_EQ(_lwrite(w, nullptr, 0), 0);
    EXPECT_EQ(_lwrite(w, nullptr, 3), static_cast<WORD>(-1));
    _lclose(w);

    HANDLE mem = GlobalAlloc(GHND, 16);  // a handle of another kind
    // Zero, negative numbers, the largest positive one and a live memory handle: the last shows
    // that a handle valid for another routine is not taken for a file.
    for (HFILE bad : {HFILE(0), HFILE(-1), HFILE(-32768), HFILE(32767), static_cast<HFILE>(mem)}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(_lread(bad, buf, 3), static_cast<WORD>(-1));
        EXPECT_EQ(_lwrite(bad, buf, 3), static_cast<WORD>(-1));
        EXPECT_EQ(_lclose(bad), HFILE_ERROR);
        EXPECT_EQ(_llseek(bad, 0, 1), -1);
    }
    GlobalFree(mem);
}

TEST_F(FilesTest, AFullDiskShowsAsAShortWrite) {
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    char data[100] = {1, 2, 3};
    // Both names lead to the same device, which opens normally but has no room for any byte. The
    // second is found through the DOS form, without regard to case.
    for (const char* name : {"/dev/full", "C:\\DEV\\FULL"}) {
        for (WORD flags : {WORD(OF_WRITE), WORD(OF_CREATE | OF_CANCEL | OF_WRITE)}) {
            SCOPED_TRACE(name);
            OFSTRUCT of;
            HFILE h = OpenFile(name, &of, flags);
            ASSERT_GE(h, 0) << of.nErrCode;
            // A full disk gives 0 here, not the error value 65535, so a caller has to compare the
            // count with what it asked for. The close afterwards still reports success.
            EXPECT_EQ(_lwrite(h, data, sizeof data), 0);
            EXPECT_EQ(_lclose(h), 0);
        }
    }
}

// In the windowed programs a name that is not a regular file is not opened
// at all, so no open waits for a pipe's partner: a read is a read fault, a
// write access denied; OF_EXIST still finds it. The tool's opens are left
// as they are.
TEST_F(FilesTest, WindowedProgramsOpenRegularFilesOnly) {
    ztest::FifoPartner pipe("pipe.cut", ztest::FifoPartner::Reads);
    ASSERT_TRUE(pipe.made());
    WriteFile("plain.cut", "bytes");
    zplatform::SetRegularFilesOnly(true);
    // The style has no part in a row that goes through OpenFileBeside, so those rows give 0.
    struct Case {
        const char* name;
        WORD style;
        bool beside;  // OpenFileBeside rather than OpenFile
        WORD error;   // 0: opened
    };
    // The error follows from what the open asks for: reading alone gives the read fault, while
    // anything that could write, OF_READWRITE included, gives access denied. The rows on /dev/null
    // show that the rule covers devices as well as pipes, and the last two that regular files open
    // as before.
    const Case cases[] = {
        {"PIPE.CUT", OF_READ, false, ERROR_READ_FAULT},
        {"PIPE.CUT", OF_READWRITE, false, ERROR_ACCESS_DENIED},
        {"PIPE.CUT", OF_CREATE | OF_CANCEL | OF_WRITE, false, ERROR_ACCESS_DENIED},
        {"PIPE.CUT", 0, true, ERROR_ACCESS_DENIED},
        {"/dev/null", OF_READ, false, ERROR_READ_FAULT},
        {"/dev/null", 0, true, ERROR_ACCESS_DENIED},
        {"PLAIN.CUT", OF_READ, false, 0},
        {"PLAIN.CUT", 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.beside ? " beside" : ""));
        OFSTRUCT of;
        // Cleared for each row, so that the error checked below comes from this row's open and not
        // from the one before.
        SetLastError(ERROR_SUCCESS);
        HFILE h = c.beside ? OpenFileBeside(c.name, &of) : OpenFile(c.name, &of, c.style);
        if (c.error == 0) {
            ASSERT_GE(h, 0) << of.nErrCode;
            _lclose(h);
            continue;
        }
        EXPECT_EQ(h, HFILE_ERROR);
        EXPECT_EQ(of.nErrCode, c.error);
        EXPECT_EQ(GetLastError(), c.error);
    }
    OFSTRUCT of;
    // Asked while the restriction is still on, so it must come before the setting is switched
    // back.
    EXPECT_GE(OpenFile("PIPE.CUT", &of, OF_EXIST), 0);
    zplatform::SetRegularFilesOnly(false);
    EXPECT_EQ(ReadFile("plain.cut"), "bytes");
}

// A commit that fails says why: ERROR_DISK_FULL when the last bytes did
// not fit, ERROR_ACCESS_DENIED when the written file could not take the
// name (here a folder that lost its write permission after the file was
// begun). The name keeps what it held either way.
TEST_F(FilesTest, AFailedCommitSaysWhetherTheBytesOrTheNameFailed) {
    // 1000 bytes against the limit of 100 set below, so the file cannot be completed.
    const std::string bytes(1000, 'x');
    {
        OFSTRUCT of;
        HFILE h = OpenFileBeside("full.tif", &of);
        ASSERT_GE(h, 0);
        ztest::DiskLimit limit(100);
        // The bytes wait in the write-behind buffer: the commit meets the limit.
        EXPECT_EQ(_lwrite(h, bytes.data(), static_cast<WORD>(bytes.size())), bytes.size());
        // The write has already reported all 1000 bytes as taken, so the commit is where the
        // program learns of the failure. A caller that checked its writes alone would believe the
        // file complete.
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(_lcommit(h), HFILE_ERROR);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
        // There was no such file before, and a failed commit must not leave a partial one under
        // the name.
        EXPECT_FALSE(fs::exists("full.tif"));
    }
    fs::create_directories("shut");
    WriteFile("shut/old.tif", "old");
    // The second half runs as an unprivileged user, who has to be able to pass through the
    // temporary directory to reach the folder.
    fs::permissions(dir_, fs::perms::all, fs::perm_options::add);
    fs::permissions("shut", fs::perms::all);
    fs::permissions("shut/old.tif", fs::perms::all);
    // Only the owner of a folder, or root, may change its mode. The chmod further down runs as the
    // unprivileged user, so as root the folder and the file are handed to that user first.
    if (geteuid() == 0) {
        for (const char* path : {"shut", "shut/old.tif"})
            ASSERT_EQ(
                chown(path, ztest::AsUnprivilegedUser::kNobody, ztest::AsUnprivilegedUser::kNobody),
                0);
    }
    {
        // Root could replace a name in a folder without write permission, and the commit would
        // then succeed.
        ztest::AsUnprivilegedUser user;
        OFSTRUCT of;
        HFILE h = OpenFileBeside("SHUT\\OLD.TIF", &of);
        ASSERT_GE(h, 0) << of.nErrCode;
        EXPECT_EQ(_lwrite(h, bytes.data(), static_cast<WORD>(bytes.size())), bytes.size());
        // The order matters: the file is begun while the folder can still be written to, and the
        // permission goes afterwards. Giving a file a name is a change to the folder, so it is the
        // folder's mode that counts, not that of old.tif.
        ASSERT_EQ(chmod("shut", 0555), 0);
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(_lcommit(h), HFILE_ERROR);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        // Write permission is given back so that the entries of the folder can be removed again.
        chmod("shut", 0755);
    }
    EXPECT_EQ(ReadFile("shut/old.tif"), "old");
}

// Reads of very uneven sizes must join up to the file without a gap or a repeat, whatever is read
// ahead behind them.
TEST_F(FilesTest, BufferedReadsDeliverTheFileExactly) {
    const std::string content = WriteRandomFile("big.cut", 200000, 7);
    OFSTRUCT of;
    HFILE h = OpenFile("BIG.CUT", &of, OF_READ);
    ASSERT_GE(h, 0);
    std::vector<char> buf(65535);
    // The first nine reads take 199179 of the 200000 bytes. The tenth asks for 65535 and gets the
    // 821 that are left, and the last asks for 100 and gets 0.
    const WORD sizes[] = {1, 2, 7, 65535, 3, 2560, 65535, 1, 65535, 65535, 100};
    size_t pos = 0;
    for (WORD n : sizes) {
        WORD got = _lread(h, buf.data(), n);
        size_t expected = std::min<size_t>(n, content.size() - pos);
        // A full read of 65535 gives the same number as the error value, so the count alone cannot
        // tell them apart here; the compare of the bytes does.
        ASSERT_EQ(got, expected);
        ASSERT_EQ(std::memcmp(buf.data(), content.data() + pos, got), 0);
        pos += got;
        // The position seen by the caller is what it has read, not what was read ahead.
        ASSERT_EQ(_llseek(h, 0, 1), static_cast<LONG>(pos));
    }
    EXPECT_EQ(pos, content.size());
    EXPECT_EQ(_lread(h, buf.data(), 10), 0);
    // A handle that has reached the end can be moved back and read again, so neither the end nor
    // old buffered bytes may stick to it.
    EXPECT_EQ(_llseek(h, 5, 0), 5);
    ASSERT_EQ(_lread(h, buf.data(), 4), 4);
    EXPECT_EQ(std::memcmp(buf.data(), content.data() + 5, 4), 0);
    // Origin 2 counts from the end: -3 gives position 199997, and the read of 100 that follows
    // gets 3 bytes. A place before the start is refused.
    EXPECT_EQ(_llseek(h, -3, 2), static_cast<LONG>(content.size() - 3));
    ASSERT_EQ(_lread(h, buf.data(), 100), 3);
    EXPECT_EQ(_llseek(h, -1, 0), -1);
    _lclose(h);
}

// Reads at a place in the file, on several threads of one handle at once:
// each gets the bytes of its place, fewer at the end, and the handle's own
// position (with the bytes it read ahead) is as it was.
TEST_F(FilesTest, ReadsAtAPlaceLeaveTheHandlesPosition) {
    const std::string content = WriteRandomFile("big.cut", 300000, 11);
    OFSTRUCT of;
    HFILE h = OpenFile("BIG.CUT", &of, OF_READ);
    ASSERT_GE(h, 0);
    char head[10];
    // Takes 10 bytes first, so that the handle has a position of its own for the threads to
    // disturb.
    ASSERT_EQ(_lread(h, head, sizeof head), sizeof head);
    std::vector<std::thread> readers;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; t++) {
        readers.emplace_back([&, t] {
            std::vector<char> buf(61440);
            // Thread t starts at t times 7001 and steps by 28004, so together the four cover each
            // multiple of 7001 below the end once. Reads of 61440 bytes overlap those of the other
            // threads. The last place is 294042, where just 5958 bytes are left.
            for (size_t at = static_cast<size_t>(t) * 7001; at < content.size(); at += 4 * 7001) {
                WORD got = ReadFileAt(h, static_cast<LONG>(at), buf.data(), 61440);
                size_t expected = std::min<size_t>(61440, content.size() - at);
                // The count is compared first because the error value 65535 is larger than buf,
                // and a compare of that length would run past it. Faults are counted in an atomic
                // and checked once the threads are done.
                if (got != expected || std::memcmp(buf.data(), content.data() + at, got) != 0)
                    wrong++;
            }
        });
    }
    // The threads use the handle and the locals by reference, so they must have ended before the
    // handle is closed or the test returns.
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(wrong, 0) << "a read at a place gave other bytes";
    // Exactly at the end is a valid place with nothing to read, so it gives 0; a negative place is
    // an error.
    EXPECT_EQ(ReadFileAt(h, static_cast<LONG>(content.size()), head, sizeof head), 0);
    EXPECT_EQ(ReadFileAt(h, -1, head, sizeof head), static_cast<WORD>(-1));
    // The position is still 10, and the next read gives bytes 10 to 13, so neither the position
    // nor the bytes read ahead were changed by the threads.
    EXPECT_EQ(_llseek(h, 0, 1), 10);
    ASSERT_EQ(_lread(h, head, 4), 4);
    EXPECT_EQ(std::memcmp(head, content.data() + 10, 4), 0);
    _lclose(h);
    EXPECT_EQ(ReadFileAt(h, 0, head, sizeof head), static_cast<WORD>(-1)) << "a closed handle";
    HFILE w = OpenFile("NEW.CUT", &of, OF_CREATE | OF_WRITE);
    ASSERT_GE(w, 0);
    EXPECT_EQ(ReadFileAt(w, 0, head, sizeof head), static_cast<WORD>(-1)) << "a handle for writing";
    _lclose(w);
}

// One handle writes, moves back, reads and writes again. Bytes just written must be visible to the
// read, and a write after a read must land at the position the caller set, not where reading ahead
// had got to.
TEST_F(FilesTest, ReadWriteHandlesSeeTheirOwnWrites) {
    OFSTRUCT of;
    HFILE h = OpenFile("rw.cut", &of, OF_CREATE | OF_READWRITE);
    ASSERT_GE(h, 0);
    EXPECT_EQ(_lwrite(h, "hello world", 11), 11);
    EXPECT_EQ(_llseek(h, 6, 0), 6);
    // Zeroed and larger than the five bytes read, so the text compared below is terminated.
    char buf[8] = {};
    EXPECT_EQ(_lread(h, buf, 5), 5);
    EXPECT_STREQ(buf, "world");
    EXPECT_EQ(_llseek(h, 0, 0), 0);
    // Writing in the middle of a file replaces only the bytes it covers: one byte at position 0
    // turns "hello world" into "Jello world", with the length unchanged.
    EXPECT_EQ(_lwrite(h, "J", 1), 1);
    _lclose(h);
    EXPECT_EQ(ReadFile("rw.cut"), "Jello world");
}

}  // namespace
