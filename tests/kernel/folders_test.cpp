// Names resolved through the folders' listings on a real file system: every
// entry reached by its own name or alias and by no other, the same names in
// every run and every process, changes from outside seen, folders read once
// however many files are written into them, and the command line's names.
#include "kernel/folders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "kernel/aliases.h"
#include "kernel/charset.h"
#include "kernel/dosnames.h"
#include "names.h"
#include "tempdir.h"
#include "windows.h"

namespace {

namespace fs = std::filesystem;
namespace zp = zplatform;

// Each file of the table holds its own name.
const std::vector<std::string>& kFiles = ztest::TableOfFileNames();

// What a DOS-style name opens, read whole; "" when it opens nothing.
std::string Opened(const std::string& dosName) {
    OFSTRUCT of;
    HFILE h = OpenFile(dosName.c_str(), &of, OF_READ);
    if (h == HFILE_ERROR)
        return "";
    std::string all;
    char buffer[512];
    WORD got;
    while ((got = _lread(h, buffer, sizeof buffer)) != 0 && got != static_cast<WORD>(-1))
        all.append(buffer, got);
    _lclose(h);
    return all;
}

std::string Upper(std::string name) {
    AnsiUpper(name.data());
    return name;
}

std::string Lower(std::string name) {
    AnsiLower(name.data());
    return name;
}

std::map<std::string, std::string> Listing(const std::string& dir) {
    std::vector<zp::FolderEntry> entries;
    EXPECT_TRUE(zp::ListFolder(dir, &entries)) << dir;
    std::map<std::string, std::string> names;
    for (const zp::FolderEntry& e : entries)
        names[e.hostName] = e.dosName;
    return names;
}

class FoldersTest : public TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        for (const std::string& f : kFiles)
            WriteFile(dir_ / f, f);
    }
    void TearDown() override {
        zp::testing::SetFolderNotices(true);
        TempDirTest::TearDown();
    }
};

TEST_F(FoldersTest, EveryFileIsReachedByItsListedNameAndByNoOther) {
    const std::map<std::string, std::string> names = Listing(dir_.string());
    ASSERT_EQ(names.size(), kFiles.size());
    std::set<std::string> distinct;
    for (const std::string& f : kFiles) {
        SCOPED_TRACE(f);
        const std::string& dos = names.at(f);
        EXPECT_TRUE(distinct.insert(dos).second) << dos;
        EXPECT_TRUE(zp::DosNameParses(dos.c_str())) << dos;
        EXPECT_LE(dos.size(), zp::kLongestDosName);
        // The programs' upper-cased name, a lower-cased one, the absolute
        // DOS form: all open this file.
        EXPECT_EQ(Opened(dos), f) << dos;
        if (std::find(kFiles.begin(), kFiles.end(), Lower(dos)) == kFiles.end()) {
            EXPECT_EQ(Opened(Lower(dos)), f) << dos;
        }
        EXPECT_EQ(Opened(zp::DosFormOfHostPath(dir_.string()) + "\\" + dos), f) << dos;
        std::string path;
        ASSERT_TRUE(zp::ResolveDosName(dos.c_str(), &path));
        EXPECT_EQ(path, (dir_ / f).string());
    }
    // A name that names a file exactly is that file; one that names none
    // exactly finds the same file in every run.
    EXPECT_EQ(Opened("photo.cut"), "photo.cut");
    EXPECT_EQ(Opened("PHOTO.CUT"), "PHOTO.CUT");
    EXPECT_EQ(Opened("Photo.Cut"), "PHOTO.CUT");
    EXPECT_EQ(Opened("Hello.Cut"), "Hello.Cut");
    EXPECT_EQ(Opened("hello.cut"), "hello.cut");
    for (int run = 0; run < 2; ++run) {
        zp::ForgetFolders();
        EXPECT_EQ(Opened("HELLO.CUT"), "Hello.Cut");
    }
    EXPECT_EQ(names.at("PHOTO.CUT"), "PHOTO.CUT");
    EXPECT_EQ(names.at("\xC3\x9Cn\xC3\xAF"
                       "code.cut"),
              "\xDCN\xCF"
              "CODE.CUT");
}

TEST_F(FoldersTest, NamesAreTheSameInEveryRunAndEveryProcess) {
    // The same entries made in the opposite order elsewhere.
    fs::create_directory("again");
    for (auto f = kFiles.rbegin(); f != kFiles.rend(); ++f)
        WriteFile(dir_ / "again" / *f, *f);
    std::map<std::string, std::string> first = Listing(dir_.string());
    first.erase("again");
    EXPECT_EQ(Listing((dir_ / "again").string()), first);
    zp::ForgetFolders();
    std::map<std::string, std::string> second = Listing(dir_.string());
    second.erase("again");
    EXPECT_EQ(second, first);

    // Another process: its names, one a line, through a pipe.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        std::string out;
        for (const auto& [host, dos] : Listing((dir_ / "again").string()))
            out += dos + '\n';
        _exit(write(fds[1], out.data(), out.size()) == static_cast<ssize_t>(out.size()) ? 0 : 1);
    }
    close(fds[1]);
    std::string got;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        got.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::string expected;
    for (const auto& [host, dos] : first)
        expected += dos + '\n';
    EXPECT_EQ(got, expected);
}

// Kept listings follow what other processes do: through the kernel's
// notices, or, without them, through the folder's time stamp.
TEST_F(FoldersTest, ChangesFromOutsideAreSeen) {
    for (bool notices : {true, false}) {
        SCOPED_TRACE(notices ? "with notices" : "by the time stamp");
        zp::testing::SetFolderNotices(notices);
        const std::string photoAlias = Listing(dir_.string()).at("photo.cut");
        EXPECT_EQ(Opened("HELLO.CUT"), "Hello.Cut");
        // Outside: a file named as photo.cut's alias comes, Hello.Cut goes.
        ASSERT_GE(::close(::open((dir_ / photoAlias).c_str(), O_CREAT | O_WRONLY, 0666)), 0);
        ASSERT_EQ(::unlink("Hello.Cut"), 0);
        if (!notices) {
            const struct timespec later[2] = {{0, UTIME_OMIT}, {12345, 0}};
            ASSERT_EQ(utimensat(AT_FDCWD, dir_.c_str(), later, 0), 0);
        }
        EXPECT_EQ(Opened("HELLO.CUT"), "hello.cut");  // alone now: by its own name
        std::string path;
        ASSERT_TRUE(zp::ResolveDosName(photoAlias.c_str(), &path));
        EXPECT_EQ(path, (dir_ / photoAlias).string());  // the new file, exactly
        const std::map<std::string, std::string> now = Listing(dir_.string());
        EXPECT_NE(now.at("photo.cut"), photoAlias);
        EXPECT_EQ(Opened(now.at("photo.cut")), "photo.cut");
        // Back as it was for the next round.
        ASSERT_EQ(::unlink(photoAlias.c_str()), 0);
        WriteFile("Hello.Cut", "Hello.Cut");
        zp::ForgetFolders();
    }
}

// Writing many new files into one folder reads it once: each new name is
// looked up in the listing, which the writes keep up to date.
TEST_F(FoldersTest, WritingManyFilesIntoOneFolderReadsItOnce) {
    for (bool notices : {true, false}) {
        SCOPED_TRACE(notices ? "with notices" : "by the time stamp");
        zp::testing::SetFolderNotices(notices);
        const std::string out = notices ? "out-n" : "out-t";
        fs::create_directory(out);
        const size_t before = zp::testing::FolderReads();
        OFSTRUCT of;
        for (int i = 0; i < 400; ++i) {
            const std::string name = out + "\\" + Upper("new" + std::to_string(i) + ".tif");
            HFILE h = i % 2 == 0 ? OpenFile(name.c_str(), &of, OF_CREATE | OF_WRITE)
                                 : OpenFileBeside(name.c_str(), &of);
            ASSERT_NE(h, HFILE_ERROR) << name;
            ASSERT_EQ(_lwrite(h, "x", 1), 1);
            ASSERT_EQ(i % 2 == 0 ? _lclose(h) : _lcommit(h), 0);
        }
        EXPECT_LE(zp::testing::FolderReads() - before, 1u);
        EXPECT_EQ(Opened(out + "\\NEW399.TIF"), "x");
        EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 400);
    }
}

// Two processes writing into one folder at once (the workers of a batch)
// each read it once.
TEST_F(FoldersTest, WorkersWritingIntoOneFolderEachReadItOnce) {
    fs::create_directory("out");
    OFSTRUCT of;
    HFILE first = OpenFile("out\\FIRST.TIF", &of, OF_CREATE | OF_WRITE);
    ASSERT_NE(first, HFILE_ERROR);
    _lclose(first);
    auto work = [&](const char* prefix) {
        const size_t before = zp::testing::FolderReads();
        for (int i = 0; i < 300; ++i) {
            const std::string name = std::string("out\\") + prefix + std::to_string(i) + ".TIF";
            HFILE h = OpenFileBeside(name.c_str(), &of);
            if (h == HFILE_ERROR || _lwrite(h, "x", 1) != 1 || _lcommit(h) != 0)
                return false;
        }
        return zp::testing::FolderReads() - before <= 1;
    };
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(work("B") ? 0 : 1);
    EXPECT_TRUE(work("A"));
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(std::distance(fs::directory_iterator("out"), fs::directory_iterator()), 601);
}

// With names as the host's own bytes (cuttool), a name that exists exactly
// is that file whatever it holds, and one that no DOS-style name could be
// is created as it stands; the rest resolves as the programs' names do.
TEST_F(FoldersTest, NamesAsTheHostsBytesStandAsTheyAre) {
    fs::create_directory("Sub");
    zp::SetNamesAreHostBytes(true);
    const struct {
        std::string name;
        std::string path;  // under the directory
    } cases[] = {
        {"what?.cut", "what?.cut"},
        {"star*.cut", "star*.cut"},
        {"back\\slash.cut", "back\\slash.cut"},
        {"new\nline.cut", "new\nline.cut"},
        {"tab\there.cut", "tab\there.cut"},
        {"caf\xE9.cut", "caf\xE9.cut"},
        {"\xE6\x97\xA5\xE6\x9C\xAC.cut", "\xE6\x97\xA5\xE6\x9C\xAC.cut"},
        {"photo.cut", "photo.cut"},
        {"Photo.Cut", "PHOTO.CUT"},  // no exact entry: as the programs' names
        {"new?.tif", "new?.tif"},    // new, and no DOS-style name: as it stands
        {"new\t.tif", "new\t.tif"},
        {"d:new.tif", "d:new.tif"},
        {"SUB\\NEW.TIF", "Sub/NEW.TIF"},  // new, and a DOS-style name
        {"sub/new.tif", "Sub/new.tif"},
    };
    std::vector<std::string> wrong;
    for (const auto& c : cases) {
        std::string path;
        if (!zp::ResolveDosName(c.name.c_str(), &path) || path != (dir_ / c.path).string())
            wrong.push_back(c.name + " -> " + path);
    }
    EXPECT_EQ(Opened("back\\slash.cut"), "back\\slash.cut");
    zp::SetNamesAreHostBytes(false);
    EXPECT_EQ(wrong, std::vector<std::string>{});
}

// The first command-line argument, when it names a file, is handed over as
// the name that leads the programs to that file: upper-cased, from the
// folder entered when one is given. The file manager's absolute path and a
// relative one alike.
TEST_F(FoldersTest, AnArgumentNamingAFileLeadsToThatFile) {
    const std::string& cyrillic = ztest::kCyrillicFolder;
    const std::string& greek = ztest::kGreekFolder;
    const std::string& cjk = ztest::kCjkFolder;
    const std::string deep = "d/" + std::string(60, 'x') + "/" + std::string(60, 'y');
    for (const std::string& d : {cyrillic, greek, cjk, std::string("Pics"), std::string("PICS"),
                                 std::string("plain"), deep})
        fs::create_directories(d);
    for (const std::string& f :
         {cyrillic + "/photo.cut", greek + "/photo.cut", cjk + "/" + cjk + ".cut",
          std::string("Pics/a.cut"), std::string("plain/b.cut"), deep + "/c.cut"})
        WriteFile(dir_ / f, f);
    const std::string here = dir_.string();
    const struct {
        std::string argument;
        bool entersFolder;
        std::string file;  // what it must open
    } cases[] = {
        {"photo.cut", false, "photo.cut"},
        {"PHOTO.CUT", false, "PHOTO.CUT"},
        {here + "/photo.cut", false, "photo.cut"},
        {here + "/PHOTO.CUT", false, "PHOTO.CUT"},
        {here + "/hello.cut", false, "hello.cut"},
        {here + "/Hello.Cut", false, "Hello.Cut"},
        {here + "/" + cjk + ".cut", false, cjk + ".cut"},
        {here + "/what?.cut", false, "what?.cut"},
        {here + "/new\nline.cut", false, "new\nline.cut"},
        {here + "/" + cyrillic + "/photo.cut", true, cyrillic + "/photo.cut"},
        {here + "/" + greek + "/photo.cut", true, greek + "/photo.cut"},
        {here + "/" + cjk + "/" + cjk + ".cut", true, cjk + "/" + cjk + ".cut"},
        {cjk + "/" + cjk + ".cut", true, cjk + "/" + cjk + ".cut"},
        {here + "/Pics/a.cut", true, "Pics/a.cut"},  // PICS is there too
        {here + "/plain/b.cut", false, "plain/b.cut"},
        {"plain/../plain/b.cut", true, "plain/b.cut"},
        {here + "/" + deep + "/c.cut", true, deep + "/c.cut"},  // too long for a name
        {here + "/" + std::string(140, 'L') + ".cut", false, std::string(140, 'L') + ".cut"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        fs::current_path(dir_);
        const zp::ArgumentName a = zp::DosNameOfArgument(c.argument);
        EXPECT_EQ(!a.folder.empty(), c.entersFolder) << a.folder;
        EXPECT_LE(a.name.size(), zp::kLongestDosName);
        if (!a.folder.empty()) {
            ASSERT_EQ(chdir(a.folder.c_str()), 0);
        }
        EXPECT_EQ(Opened(Upper(a.name)), c.file) << a.name;
    }
    // Anything else is the argument in the programs' set.
    fs::current_path(dir_);
    for (const std::string& other : {std::string("missing.cut"), std::string("plain"), cjk + "x"}) {
        const zp::ArgumentName a = zp::DosNameOfArgument(other);
        EXPECT_EQ(a.name, zp::NameOfHostName(other));
        EXPECT_TRUE(a.folder.empty());
    }
}

}  // namespace
