// DlgDirList and DlgDirSelect over a real directory tree.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

#include "dialoganswers.h"
#include "dialogtest.h"
#include "names.h"
#include "kernel/dosnames.h"
#include "scratchdir.h"
#include "driver.h"
#include "user/control.h"
#include "user/dialog.h"

using namespace dialogtest;
namespace zt = zplatform::testing;
namespace fs = std::filesystem;

namespace {

// Adds the bracketed drive and directory entries to the matching files. Tests that pass 0 or
// DDL_HIDDEN expect files alone.
constexpr WORD kFileDialogKinds = DDL_DRIVES | DDL_DIRECTORY;

// Each test starts in a fresh tree. The tests count on root_ being the current directory by then,
// since they list it with bare patterns such as "*.CUT".
class DirListTest : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        scratch_.emplace("zdlgdir");
        root_ = scratch_->path();
        // Two visible names match *.CUT in different letter case, two have other extensions, and
        // the leading dot makes the last one hidden.
        for (const char* f : {"photo.cut", "Other.CUT", "readme.txt", "a.pic", ".hidden.cut"})
            Touch(root_ / f);
        fs::create_directory(root_ / "sub");
        fs::create_directory(root_ / "Mixed");
        Touch(root_ / "sub" / "inner.cut");
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: the tree goes first, then the platform.
        scratch_.reset();
        DialogTest::TearDown();
    }
    // The temporary stream is closed at the end of the statement, so the file is complete on disk
    // when Touch returns.
    static void Touch(const fs::path& p) { std::ofstream(p) << "x"; }

    // Runs the directory dialog with a script.
    void InDialog(const std::function<void(HWND)>& script) {
        // Escape is pressed after the script returns. A failed ASSERT inside a script leaves only
        // the script's own lambda, so the dialog is still closed and Run comes back.
        Run("DirDialog", [&](HWND hDlg) {
            script(hDlg);
            zt::PressEscape(hDlg);
        });
    }

    fs::path root_;

  private:
    // Optional so that the directory can be made in SetUp and removed in TearDown, not with the
    // fixture object itself.
    std::optional<ztest::ScratchDir> scratch_;
};

std::vector<std::string> Texts(std::initializer_list<const char*> texts) {
    return std::vector<std::string>(texts.begin(), texts.end());
}

}  // namespace

TEST_F(DirListTest, ListsMatchingFilesSubdirectoriesParentAndDrive) {
    InDialog([&](HWND hDlg) {
        char path[128] = "*.CUT";
        // The path is read and written: the call takes off the directory part and leaves the
        // pattern. It must therefore be a writable array, never a literal.
        EXPECT_NE(DlgDirList(hDlg, path, kFileList, kDirText, kFileDialogKinds), 0);
        EXPECT_STREQ(path, "*.CUT");
        // Upper-cased, sorted; files before the bracketed entries.
        const auto expected =
            Texts({"OTHER.CUT", "PHOTO.CUT", "[-C-]", "[..]", "[MIXED]", "[SUB]"});
        // The order is that of the character codes: '[' comes after the capital letters, and
        // within the brackets '-' precedes '.', which precedes 'M'. The directories appear
        // although their names do not match the pattern.
        EXPECT_EQ(zt::ListItems(hDlg, kFileList), expected);
        EXPECT_TRUE(ztest::ShowsDirectory(zt::ControlText(hDlg, kDirText),
                                          zplatform::DosFormOfHostPath(root_.string())));

        // Patterns match without regard to case.
        std::strcpy(path, "*.cut");
        EXPECT_NE(DlgDirList(hDlg, path, kFileList, kDirText, kFileDialogKinds), 0);
        EXPECT_STREQ(path, "*.cut");
        EXPECT_EQ(zt::ListItems(hDlg, kFileList), expected);

        // The question mark stands for the H, and with no kinds asked for the bracketed entries
        // disappear.
        std::strcpy(path, "P?OTO.*");
        EXPECT_NE(DlgDirList(hDlg, path, kFileList, kDirText, 0), 0);
        EXPECT_EQ(zt::ListItems(hDlg, kFileList), Texts({"PHOTO.CUT"}));

        std::strcpy(path, "*.CUT");
        // DDL_HIDDEN adds the dot file to the ordinary ones instead of replacing them. It sorts
        // first because '.' is below the letters.
        EXPECT_NE(DlgDirList(hDlg, path, kFileList, kDirText, DDL_HIDDEN), 0);
        EXPECT_EQ(zt::ListItems(hDlg, kFileList), Texts({".HIDDEN.CUT", "OTHER.CUT", "PHOTO.CUT"}));
    });
}

TEST_F(DirListTest, ReturnsNonzeroAndMovesOnlyForDrivesDirectoriesAndPatterns) {
    // The directory is in capitals and the pattern in small letters, so the case below shows that
    // the directory matches without regard to case while the pattern comes back as written.
    const std::string absolute = zplatform::DosFormOfHostPath(root_.string()) + "\\SUB\\*.cut";
    struct Case {
        std::string start;  // directory under the root to start from
        std::string path;
        bool nonzero;
        std::string left;  // the buffer afterwards
        std::string now;   // the current directory afterwards, under the root
    };
    // From the root, "SUB\*.CUT" enters sub and leaves "*.CUT". "SUB" alone also enters it, and
    // "*.*" takes the place of the missing pattern. "photo" has no wildcard and names no
    // directory, so the call returns 0 and changes neither the buffer nor the current directory.
    const Case cases[] = {
        {"", "*.PIC", true, "*.PIC", ""},
        {"", "photo", false, "photo", ""},
        {"", "PHOTO.CUT", false, "PHOTO.CUT", ""},
        {"", "sub\\inner.cut", false, "sub\\inner.cut", ""},
        {"", "SUB", true, "*.*", "sub"},
        {"", "sub\\", true, "*.*", "sub"},
        {"", "SUB\\*.CUT", true, "*.CUT", "sub"},
        {"", "mixed\\*.*", true, "*.*", "Mixed"},
        {"sub", "..\\*.CUT", true, "*.CUT", ""},
        {"sub", "..", true, "*.*", ""},
        {"", absolute, true, "*.cut", "sub"},
        {"sub", "C:*.CUT", true, "*.CUT", "sub"},
        {"sub", "c:", true, "*.*", "sub"},
        {"", "nosuch\\*.CUT", false, "nosuch\\*.CUT", ""},
        {"", "photo.cut\\*.CUT", false, "photo.cut\\*.CUT", ""},
        {"", "A:*.CUT", false, "A:*.CUT", ""},
        {"", "A:", false, "A:", ""},
    };
    InDialog([&](HWND hDlg) {
        for (const Case& c : cases) {
            // Set afresh for each case, because a successful case before it may have moved
            // elsewhere.
            fs::current_path(root_ / c.start);
            // A listing to see whether a failed call leaves it alone.
            HWND list = GetDlgItem(hDlg, kFileList);
            zplatform::ListBoxReset(list);
            zplatform::ListBoxAdd(list, "BEFORE", zplatform::kListItemPlain);
            SetDlgItemText(hDlg, kDirText, "before");
            char path[128] = {};
            std::strcpy(path, c.path.c_str());
            int16_t result = DlgDirList(hDlg, path, kFileList, kDirText, kFileDialogKinds);
            EXPECT_EQ(result != 0, c.nonzero) << c.path;
            EXPECT_EQ(std::string(path), c.left) << c.path;
            // When c.now is empty, root_ / "" ends in a slash that the current directory does not
            // have. canonical removes it and resolves any symbolic links.
            EXPECT_EQ(fs::current_path(), fs::canonical(root_ / c.now)) << c.path;
            if (c.nonzero) {
                EXPECT_TRUE(ztest::ShowsDirectory(zt::ControlText(hDlg, kDirText),
                                                  zplatform::DosCurrentDirectory()))
                    << c.path;
                // The marker must be gone after success, which shows that the list was emptied
                // before it was filled, and must be the sole item after a failure.
                EXPECT_NE(zt::ListItems(hDlg, kFileList), Texts({"BEFORE"})) << c.path;
            } else {
                EXPECT_EQ(zt::ListItems(hDlg, kFileList), Texts({"BEFORE"})) << c.path;
            }
        }
    });
}

TEST_F(DirListTest, TheRootHasNoParentEntry) {
    InDialog([&](HWND hDlg) {
        // A pattern that no file is expected to match keeps the contents of the host's own root
        // out of the test.
        char path[128] = "C:\\*.NO-SUCH-EXTENSION";
        EXPECT_NE(DlgDirList(hDlg, path, kFileList, kDirText, kFileDialogKinds), 0);
        // Drive C: stands for the host's whole tree, so its root is "/".
        EXPECT_EQ(fs::current_path(), fs::path("/"));
        EXPECT_EQ(zt::ControlText(hDlg, kDirText), "C:\\");
        auto items = zt::ListItems(hDlg, kFileList);
        EXPECT_EQ(std::count(items.begin(), items.end(), "[..]"), 0);
        EXPECT_EQ(std::count(items.begin(), items.end(), "[-C-]"), 1);
    });
}

TEST_F(DirListTest, NoPathOrNoListSetsOnlyWhatIsNamed) {
    InDialog([&](HWND hDlg) {
        HWND list = GetDlgItem(hDlg, kFileList);
        zplatform::ListBoxAdd(list, "BEFORE", zplatform::kListItemPlain);
        // A null path with list id 0 only writes the current directory to the static, and still
        // counts as success.
        EXPECT_NE(DlgDirList(hDlg, nullptr, 0, kDirText, 0), 0);
        EXPECT_TRUE(ztest::ShowsDirectory(zt::ControlText(hDlg, kDirText),
                                          zplatform::DosFormOfHostPath(root_.string())));
        EXPECT_EQ(zt::ListItems(hDlg, kFileList), Texts({"BEFORE"}));

        // No list: the directory still changes and the static follows it.
        char path[128] = "SUB";
        EXPECT_NE(DlgDirList(hDlg, path, 0, kDirText, kFileDialogKinds), 0);
        EXPECT_EQ(fs::current_path(), root_ / "sub");
        EXPECT_TRUE(ztest::ShowsDirectory(zt::ControlText(hDlg, kDirText),
                                          zplatform::DosFormOfHostPath((root_ / "sub").string())));
        EXPECT_EQ(zt::ListItems(hDlg, kFileList), Texts({"BEFORE"}));

        // A list id that names no list box: nothing happens.
        std::strcpy(path, "..");
        // One id belongs to an edit field and the other to nothing. The path ".." would be valid
        // by itself, so the unchanged directory shows that the list is checked before any move is
        // made.
        EXPECT_EQ(DlgDirList(hDlg, path, kNameField, kDirText, kFileDialogKinds), 0);
        EXPECT_EQ(DlgDirList(hDlg, path, 999, kDirText, kFileDialogKinds), 0);
        EXPECT_EQ(fs::current_path(), root_ / "sub");
        EXPECT_STREQ(path, "..");
    });
    // The change of directory outlives the dialog.
    EXPECT_EQ(fs::current_path(), root_ / "sub");
}

TEST_F(DirListTest, DlgDirSelectGivesDirectoriesDrivesAndFiles) {
    // Listed as "[X]", this file looks just like a directory entry, so its text alone cannot tell
    // the two apart.
    Touch(root_ / "[x]");
    InDialog([&](HWND hDlg) {
        char path[128] = "*.*";
        ASSERT_NE(DlgDirList(hDlg, path, kFileList, kDirText, kFileDialogKinds), 0);
        char buffer[128] = "KEEP";
        // A freshly filled list has no selection. The answer is then FALSE and the buffer keeps
        // its old contents.
        EXPECT_FALSE(DlgDirSelect(hDlg, buffer, kFileList));
        EXPECT_STREQ(buffer, "KEEP");
        struct Case {
            const char* item;
            bool directory;
            const char* result;
        };
        // Directory and drive results are shaped so that a pattern can be appended directly:
        // "SUB\" gives "SUB\*.*" and "C:" gives "C:*.*".
        for (const Case& c : {Case{"PHOTO.CUT", false, "PHOTO.CUT"}, Case{"[SUB]", true, "SUB\\"},
                              Case{"[..]", true, "..\\"}, Case{"[-C-]", true, "C:"},
                              // A file named like a directory entry stays a file.
                              Case{"[X]", false, "[X]"}}) {
            ASSERT_TRUE(zt::SelectListItem(hDlg, kFileList, c.item)) << c.item;
            EXPECT_EQ(DlgDirSelect(hDlg, buffer, kFileList) != 0, c.directory) << c.item;
            EXPECT_STREQ(buffer, c.result) << c.item;
        }
        // Items a program added itself are read by their text.
        HWND list = GetDlgItem(hDlg, kFileList);
        zplatform::SendTextMessage(list, LB_RESETCONTENT, 0, "");
        // No directory called FOO exists in the tree, so the answer can come only from the
        // brackets in the text.
        zplatform::SendTextMessage(list, LB_ADDSTRING, 0, "[FOO]");
        SendMessage(list, LB_SETCURSEL, 0, 0);
        EXPECT_TRUE(DlgDirSelect(hDlg, buffer, kFileList));
        EXPECT_STREQ(buffer, "FOO\\");
    });
}

TEST_F(DirListTest, LongNamesAndFullBuffersNeverOverrun) {
    // 126 characters and a terminator take 127 bytes, one fewer than the buffer holds. The
    // directory made below has 126 characters too, and its added backslash brings it to exactly
    // 128 bytes.
    const std::string longest(126, 'n');
    // Far too long for a 128-byte buffer. The test does not say how such a file is listed, only
    // that no item reaches 130 characters.
    const std::string tooLong(200, 'm');
    Touch(root_ / longest);
    Touch(root_ / tooLong);
    fs::create_directory(root_ / (longest.substr(0, 125) + "d"));
    InDialog([&](HWND hDlg) {
        // Both members are char arrays, so the guard follows the buffer with no padding and a
        // write past the end lands in it.
        struct Guarded {
            char buffer[128];
            char guard[16];
        } g;
        std::memset(g.guard, 'G', sizeof g.guard);
        std::strcpy(g.buffer, "*");
        ASSERT_NE(DlgDirList(hDlg, g.buffer, kFileList, kDirText, kFileDialogKinds), 0);
        auto items = zt::ListItems(hDlg, kFileList);
        std::string upperLongest(126, 'N');
        EXPECT_EQ(std::count(items.begin(), items.end(), upperLongest), 1);
        // The longest expected item is the directory, at 126 characters and two brackets, or 128.
        for (const std::string& item : items)
            EXPECT_LT(item.size(), 130u) << item;

        ASSERT_TRUE(zt::SelectListItem(hDlg, kFileList, upperLongest.c_str()));
        EXPECT_FALSE(DlgDirSelect(hDlg, g.buffer, kFileList));
        EXPECT_EQ(std::string(g.buffer), upperLongest);
        // 1 + 125 + 2 = 128 characters. DlgDirSelect takes off the brackets and adds a backslash,
        // which leaves 127 and the terminator.
        const std::string dirItem = std::string(1, '[') + std::string(125, 'N') + "D]";
        ASSERT_TRUE(zt::SelectListItem(hDlg, kFileList, dirItem.c_str()));
        EXPECT_TRUE(DlgDirSelect(hDlg, g.buffer, kFileList));
        EXPECT_EQ(std::string(g.buffer), std::string(125, 'N') + "D\\");

        // A path that fills its buffer to the last byte, unterminated.
        std::memset(g.buffer, '*', sizeof g.buffer);
        EXPECT_NE(DlgDirList(hDlg, g.buffer, kFileList, kDirText, 0), 0);
        EXPECT_EQ(std::strlen(g.buffer), 127u);
        for (char c : g.guard)
            ASSERT_EQ(c, 'G');
    });
}

// Every entry is listed under a name of its own that leads back to it: a
// name in the programs' set as it is, upper-cased; any other (characters
// the set lacks, bytes that are not UTF-8, wildcards, '\\', control
// characters, a sibling differing only in case) under its alias. Each file
// holds its own name, so what a listed name opens tells which file it is.
TEST_F(DirListTest, EveryEntryIsListedUnderANameThatLeadsBackToIt) {
    // Clears away fixture entries that would spoil the exact comparisons below. photo.cut stays,
    // so the table must contain it. The hidden file stays too, but is not listed without
    // DDL_HIDDEN.
    fs::remove_all(root_ / "sub");
    fs::remove_all(root_ / "Mixed");
    fs::remove(root_ / "readme.txt");
    fs::remove(root_ / "a.pic");
    const std::vector<std::string>& files = ztest::TableOfFileNames();
    const std::vector<std::string>& dirs = ztest::TableOfFolderNames();
    fs::remove(root_ / "Other.CUT");
    // Opening for output truncates, so a file that already exists also ends up holding its own
    // name.
    for (const std::string& f : files)
        std::ofstream(root_ / f) << f;
    for (const std::string& d : dirs)
        fs::create_directory(root_ / d);
    std::ofstream(root_ / ztest::kCjkFolder / (ztest::kCjkFolder + ".cut")) << "inner";

    InDialog([&](HWND hDlg) {
        char path[128] = "*.*";
        ASSERT_NE(DlgDirList(hDlg, path, kFileList, kDirText, kFileDialogKinds), 0);
        const std::vector<std::string> items = zt::ListItems(hDlg, kFileList);
        // The two extra items are the parent and the drive.
        EXPECT_EQ(items.size(), files.size() + dirs.size() + 2) << ::testing::PrintToString(items);
        // The literal is split because C is a hexadecimal digit: unsplit, the escape \xCF would
        // run on into "CODE".
        for (const char* own : {"PHOTO.CUT",
                                "\xDCN\xCF"
                                "CODE.CUT",
                                "[BILDER-\xC4]", "[PICS]"})
            EXPECT_EQ(std::count(items.begin(), items.end(), own), 1) << own;

        std::set<std::string> opened, entered;
        // items is a copy taken before the loop, so it survives the refilling of the list box when
        // a directory is entered and left again.
        for (const std::string& item : items) {
            SCOPED_TRACE(item);
            EXPECT_EQ(item.find_first_of("?*\n\t"), std::string::npos);
            if (item == "[..]" || item == "[-C-]")
                continue;
            ASSERT_TRUE(zt::SelectListItem(hDlg, kFileList, item.c_str()));
            char name[128] = "";
            if (!DlgDirSelect(hDlg, name, kFileList)) {
                // A file: its name opens it.
                OFSTRUCT of;
                HFILE h = OpenFile(name, &of, OF_READ);
                ASSERT_NE(h, HFILE_ERROR) << name;
                // Reading at most 255 bytes into a zeroed array of 256 leaves a terminator in
                // place.
                char content[256] = {};
                _lread(h, content, sizeof content - 1);
                _lclose(h);
                opened.insert(content);
                continue;
            }
            // A directory: entered by the name the list gives.
            std::string inside = std::string(name) + "*.*";
            std::strcpy(path, inside.c_str());
            ASSERT_NE(DlgDirList(hDlg, path, kFileList, kDirText, kFileDialogKinds), 0) << name;
            // The host's own name for the directory is recorded, not the listed one, so it can be
            // compared with the table.
            entered.insert(fs::current_path().filename().string());
            EXPECT_TRUE(ztest::ShowsDirectory(zt::ControlText(hDlg, kDirText),
                                              zplatform::DosCurrentDirectory()));
            // Goes back up and lists the root again, so that the next item can be found and
            // selected.
            std::strcpy(path, "..\\*.*");
            ASSERT_NE(DlgDirList(hDlg, path, kFileList, kDirText, kFileDialogKinds), 0);
        }
        // If two listed names led to the same file, another file's contents would be missing from
        // the set. With the item count above, equality means one name for each entry.
        EXPECT_EQ(opened, std::set<std::string>(files.begin(), files.end()));
        EXPECT_EQ(entered, std::set<std::string>(dirs.begin(), dirs.end()));

        // The file in the folder the set cannot name: listed there by its
        // alias, which opens it.
        std::strcpy(path, "*.CUT");
        fs::current_path(root_ / ztest::kCjkFolder);
        // With no kinds asked for, the folder's single file is the only item expected.
        ASSERT_NE(DlgDirList(hDlg, path, kFileList, kDirText, 0), 0);
        const std::vector<std::string> inner = zt::ListItems(hDlg, kFileList);
        ASSERT_EQ(inner.size(), 1u);
        OFSTRUCT of;
        HFILE h = OpenFile(inner[0].c_str(), &of, OF_READ);
        ASSERT_NE(h, HFILE_ERROR);
        char content[16] = {};
        _lread(h, content, sizeof content - 1);
        _lclose(h);
        EXPECT_STREQ(content, "inner");
    });
}

// A directory too long for its line shows its end, the folder being
// listed, after "..."; one that fits shows whole.
TEST_F(DirListTest, TheDirectoryLineShowsTheEndOfALongDirectory) {
    const std::string folder = "listed";
    const fs::path deep = root_ / "a long way down" / "and further still" / folder;
    fs::create_directories(deep);
    InDialog([&](HWND hDlg) {
        // The control's state is needed for its width, which is compared with text measured by the
        // driver.
        zplatform::Control* line = zplatform::ControlOf(zplatform::FindDialogItem(hDlg, kDirText),
                                                        zplatform::ControlKind::Static);
        ASSERT_NE(line, nullptr);
        auto width = [](const std::string& text) {
            return zplatform::Driver().textWidth(text.data(), static_cast<int>(text.size()));
        };
        fs::current_path(deep);
        EXPECT_NE(DlgDirList(hDlg, nullptr, 0, kDirText, 0), 0);
        const std::string shown = zt::ControlText(hDlg, kDirText);
        const std::string whole = zplatform::DosCurrentDirectory();
        // Makes sure the line really is too short for the whole directory. Without this the checks
        // below would say nothing about shortening.
        ASSERT_GT(width(whole), line->width);
        // The backslash after the dots means that the cut falls between folders, not inside a
        // name.
        EXPECT_EQ(shown.substr(0, 4), "...\\") << shown;
        ASSERT_GT(shown.size(), folder.size());
        EXPECT_EQ(shown.substr(shown.size() - folder.size()), folder) << shown;
        EXPECT_TRUE(ztest::ShowsDirectory(shown, whole));
        EXPECT_LE(width(shown), line->width) << shown;

        // The root is short enough to be shown whole, and it also shows that nothing of the
        // earlier, shortened text is left behind.
        fs::current_path("/");
        EXPECT_NE(DlgDirList(hDlg, nullptr, 0, kDirText, 0), 0);
        EXPECT_EQ(zt::ControlText(hDlg, kDirText), "C:\\");
    });
}
