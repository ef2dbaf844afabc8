// The current directory in DOS form, changing it, and wildcard patterns.
#include "kernel/dosnames.h"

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
