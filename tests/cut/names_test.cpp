// Files of every kind of name, reached through the clipboard utility's own
// dialogs: each chosen from the Open dialog's list opens that file (its
// width tells which), Save writes it back to itself and Save As to the file
// whose name is typed, and no other file changes.
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "cuttest.h"
#include "kernel/folders.h"
#include "kernel/dosnames.h"
#include "names.h"

using namespace cuttest;
namespace fs = std::filesystem;

namespace {

const std::string kTitle = "Zendry Cut File Utility";
const std::vector<std::string>& kNames = ztest::TableOfFileNames();

class NamesTest : public CutTest {
  protected:
    void SetUp() override {
        CutTest::SetUp();
        // File i is a picture i + 3 pixels wide.
        for (size_t i = 0; i < kNames.size(); ++i)
            WriteCut(kNames[i], ztest::MakePicture(static_cast<int>(i) + 3, 2, 1));
        std::vector<zplatform::FolderEntry> entries;
        ASSERT_TRUE(zplatform::ListFolder(zplatform::HostCurrentDirectory(), &entries));
        for (const zplatform::FolderEntry& e : entries)
            listed[e.hostName] = e.dosName;
    }
    // A click on the list's item, then OK.
    static DialogAction Choose(const std::string& item) {
        return [item](HWND hDlg) {
            EXPECT_TRUE(zt::SelectListItem(hDlg, 2020, item.c_str())) << item;
            zt::ClickButton(hDlg, IDOK);
        };
    }
    static int Width(const std::string& name) { return ReadCut(name).width; }
    static ino_t Inode(const std::string& name) {
        struct stat st {};
        stat(name.c_str(), &st);
        return st.st_ino;
    }
    std::map<std::string, std::string> listed;  // each file's name in the list
};

TEST_F(NamesTest, EachFileChosenFromTheOpenDialogOpensThatFile) {
    for (const std::string& n : kNames)
        actions.push_back(Choose(listed.at(n)));
    std::vector<int> widths;
    std::vector<std::string> titles;
    Run({[&] {
        for (size_t i = 0; i < kNames.size(); ++i) {
            zt::ChooseMenuItem(hwndMain, IDM_OPEN);
            widths.push_back(picWidth);
            titles.push_back(Title());
        }
    }});
    for (size_t i = 0; i < kNames.size(); ++i) {
        SCOPED_TRACE(kNames[i]);
        EXPECT_EQ(widths[i], static_cast<int>(i) + 3);
        EXPECT_EQ(titles[i], kTitle + " - " + listed.at(kNames[i]));
    }
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
}

TEST_F(NamesTest, SaveWritesBackToTheFileOpenedAndNoOther) {
    std::map<std::string, ino_t> inodes;
    for (const std::string& n : kNames)
        inodes[n] = Inode(n);
    for (const std::string& n : kNames)
        actions.push_back(Choose(listed.at(n)));
    answers.assign(kNames.size(), IDYES);            // "Replace Existing ...?"
    std::vector<std::vector<std::string>> replaced;  // by each save
    Run({[&] {
        for (size_t i = 0; i < kNames.size(); ++i) {
            zt::ChooseMenuItem(hwndMain, IDM_OPEN);
            zt::ChooseMenuItem(hwndMain, IDM_SAVE);
            replaced.emplace_back();
            for (const std::string& m : kNames) {
                if (Inode(m) != inodes[m])
                    replaced.back().push_back(m);
                inodes[m] = Inode(m);
            }
        }
    }});
    ASSERT_EQ(replaced.size(), kNames.size());
    for (size_t i = 0; i < kNames.size(); ++i) {
        EXPECT_EQ(replaced[i], std::vector<std::string>{kNames[i]});
        EXPECT_EQ(Width(kNames[i]), static_cast<int>(i) + 3) << kNames[i];
    }
}

TEST_F(NamesTest, SaveAsWritesTheFileWhoseNameIsTyped) {
    WriteCut("source.cut", ztest::MakePicture(50, 2, 4));
    actions.push_back(Type("source"));
    for (const std::string& n : kNames)
        actions.push_back(Type(listed.at(n).c_str()));
    answers.assign(kNames.size(), IDYES);
    std::vector<std::vector<int>> widths;  // of every file, after each save
    Run({[&] {
        zt::ChooseMenuItem(hwndMain, IDM_OPEN);
        for (size_t i = 0; i < kNames.size(); ++i) {
            zt::ChooseMenuItem(hwndMain, IDM_SAVEAS);
            widths.emplace_back();
            for (const std::string& m : kNames)
                widths.back().push_back(Width(m));
        }
    }});
    ASSERT_EQ(widths.size(), kNames.size());
    for (size_t i = 0; i < kNames.size(); ++i) {
        SCOPED_TRACE(kNames[i]);
        for (size_t j = 0; j < kNames.size(); ++j)
            EXPECT_EQ(widths[i][j], j <= i ? 50 : static_cast<int>(j) + 3) << kNames[j];
    }
    std::vector<std::string> boxes = BoxTexts();
    ASSERT_EQ(boxes.size(), kNames.size());
    EXPECT_EQ(boxes[1], "Replace Existing " + listed.at(kNames[1]) + " ?");
    // An alias names its entry: no file of that name was made.
    EXPECT_FALSE(fs::exists(listed.at(kNames[0])));
}

}  // namespace
