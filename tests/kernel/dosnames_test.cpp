// The current directory in DOS form, changing it, and wildcard patterns.
#include "kernel/dosnames.h"

#include "kernel/aliases.h"
#include "kernel/charset.h"

#include "tempdir.h"

namespace {

namespace fs = std::filesystem;
using DosNamesTest = TempDirTest;

TEST_F(DosNamesTest, CurrentDirectoryIsShownAndChangedInDosForm) {
    fs::create_directories("Pics/Old");
    std::string here = zplatform::DosFormOfHostPath(dir_.string());
    EXPECT_EQ(zplatform::DosCurrentDirectory(), here);
    EXPECT_EQ(here.substr(0, 3), "C:\\");
    EXPECT_EQ(here.find('/'), std::string::npos);

    EXPECT_TRUE(zplatform::SetDosCurrentDirectory("PICS\\OLD"));
    EXPECT_EQ(fs::current_path(), dir_ / "Pics" / "Old");
    EXPECT_EQ(zplatform::DosCurrentDirectory(), here + "\\Pics\\Old");
    EXPECT_TRUE(zplatform::SetDosCurrentDirectory(".."));
    EXPECT_EQ(fs::current_path(), dir_ / "Pics");
    EXPECT_TRUE(zplatform::SetDosCurrentDirectory("C:"));  // the drive alone: no change
    EXPECT_EQ(fs::current_path(), dir_ / "Pics");

    WriteFile("file.cut", "x");
    for (const char* bad : {"FILE.CUT", "MISSING", "", "D:\\", "*"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(zplatform::SetDosCurrentDirectory(bad));
        EXPECT_EQ(fs::current_path(), dir_ / "Pics");
    }
    EXPECT_TRUE(zplatform::SetDosCurrentDirectory("C:\\"));
    EXPECT_EQ(fs::current_path(), fs::path("/"));
    EXPECT_EQ(zplatform::DosCurrentDirectory(), "C:\\");
    EXPECT_TRUE(zplatform::SetDosCurrentDirectory(".."));  // the root has no parent
    EXPECT_EQ(fs::current_path(), fs::path("/"));
}

// Names are in the 8-bit set, the file system's in UTF-8: a name resolves
// to the entry that shows as it, a new one is created in UTF-8, and an entry
// the set cannot name is never the one a name resolves to.
TEST_F(DosNamesTest, NamesBeyondAsciiResolveThroughUtf8) {
    const std::string unicode =
        "\xC3\x9Cn\xC3\xAF"
        "code.cut";                                          // Ünïcode.cut
    const std::string cjk = "\xE6\x97\xA5\xE6\x9C\xAC.cut";  // two CJK characters
    WriteFile(unicode, "u");
    WriteFile(cjk, "c");
    WriteFile("__.cut", "_");
    fs::create_directory("Bilder-\xC3\x84");  // Bilder-Ä
    std::string path;
    ASSERT_TRUE(
        zplatform::ResolveDosName("\xDCN\xCF"
                                  "CODE.CUT",
                                  &path));
    EXPECT_EQ(path, (dir_ / unicode).string());
    ASSERT_TRUE(zplatform::ResolveDosName("\xDCNICODE.TIF", &path));
    EXPECT_EQ(path, (dir_ / "\xC3\x9CNICODE.TIF").string());  // new: created as named, in UTF-8
    ASSERT_TRUE(zplatform::ResolveDosName("BILDER-\xE4\\\xC0.TIF", &path));
    EXPECT_EQ(path, (dir_ / "Bilder-\xC3\x84" / "\xC3\x80.TIF").string());

    // The CJK entry's name in the set would be ??.cut, a pattern, not a
    // name; it is reached by its alias (see below), and no other name.
    EXPECT_FALSE(zplatform::ResolveDosName("??.CUT", &path));
    ASSERT_TRUE(zplatform::ResolveDosName("__.CUT", &path));
    EXPECT_EQ(path, (dir_ / "__.cut").string());

    EXPECT_TRUE(zplatform::SetDosCurrentDirectory("bilder-\xC4"));
    EXPECT_EQ(fs::current_path(), dir_ / "Bilder-\xC3\x84");
    EXPECT_EQ(zplatform::DosCurrentDirectory(),
              zplatform::DosFormOfHostPath(dir_.string()) + "\\Bilder-\xC4");
    fs::current_path(dir_);
    fs::create_directory(cjk + ".d");
    fs::current_path(cjk + ".d");
    // A directory the set cannot name shows as its alias, which leads back.
    const std::string shown = zplatform::DosCurrentDirectory();
    EXPECT_EQ(shown, zplatform::DosFormOfHostPath(dir_.string()) + "\\" +
                         zplatform::AliasCandidate(cjk + ".d"));
    EXPECT_TRUE(zplatform::SetDosCurrentDirectory(shown.c_str()));
    EXPECT_EQ(fs::current_path(), dir_ / (cjk + ".d"));
    // Relative names still resolve in a directory the set cannot name.
    ASSERT_TRUE(zplatform::ResolveDosName("NEW.TIF", &path));
    EXPECT_EQ(path, (dir_ / (cjk + ".d") / "NEW.TIF").string());
}

// A command-line tool hands names over as its shell gave them.
TEST_F(DosNamesTest, HostBytesPassThroughUnchanged) {
    const std::string unicode =
        "\xC3\x9Cn\xC3\xAF"
        "code.cut";
    WriteFile(unicode, "u");
    zplatform::SetNamesAreHostBytes(true);
    std::string path;
    const bool resolved = zplatform::ResolveDosName(unicode.c_str(), &path);
    zplatform::SetNamesAreHostBytes(false);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(path, (dir_ / unicode).string());
}

TEST(DosPatternTest, WildcardsMatchWithoutRegardToCase) {
    const struct {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"*.CUT", "photo.cut", true},
        {"*.CUT", "PHOTO.CUT", true},
        {"*.CUT", "photo.cutx", false},
        {"*.CUT", "photo.tif", false},
        {"*.cut", ".cut", true},
        {"?.CUT", "a.cut", true},
        {"?.CUT", "ab.cut", false},
        {"?.CUT", ".cut", false},
        {"PH*O.C?T", "photo.cut", true},
        {"PH*O.C?T", "phot.cut", false},
        {"*.*", "readme", true},
        {"*.*", "a.b.c", true},
        {"PHOTO.*", "photo", true},
        {"PHOTO.*", "photos", false},
        {"*", "", true},
        {"", "", true},
        {"", "a", false},
        {"A**B", "axxb", true},
        {"\xC9T\xC9.CUT", "\xE9t\xE9.cut", true},  // accented letters fold too
        {"PHOTO.CUT", "photo.cut", true},
        {"PHOTO.CUT", "photo_cut", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.name);
        EXPECT_EQ(zplatform::DosPatternMatches(c.pattern, c.name), c.matches);
    }
    EXPECT_FALSE(zplatform::DosPatternMatches(nullptr, "a"));
    EXPECT_FALSE(zplatform::DosPatternMatches("*", nullptr));
}

}  // namespace
