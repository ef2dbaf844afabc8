// The converter's shell driven through the platform under the offscreen
// platform: WinMain runs for real, and each test's steps run from inside
// its message loop, working the menus, the file-name dialogs, the replace
// question and the About box as a person would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "kernel/charset.h"
#include "kernel/dosnames.h"
#include "kernel/folders.h"
#include "fifo.h"
#include "kernel/testhooks.h"
#include "names.h"
#include "platform.h"
#include "testing.h"
#include "tiff.h"
#include "tifftest.h"
#include "dialoganswers.h"
#include "programrun.h"
#include "ztest.h"

using namespace tifftest;
namespace zt = zplatform::testing;
namespace fs = std::filesystem;

namespace {

class ShellTest : public ztest::PlatformTest,
                  protected ztest::BoxAnswers,
                  protected ztest::DialogAnswers {
  protected:
    void SetUp() override {
        ztest::PlatformTest::SetUp();
        instance = zplatform::RegisterModule(&programResources);
        ASSERT_NE(instance, 0);
        hwndMain = 0;
        picWidth = picHeight = 0;
        ztest::BoxAnswers::Install();
        ztest::DialogAnswers::Install();
    }
    // Runs WinMain (a first instance unless hPrev is given); the steps run
    // from inside its loop once the window is up, then the window closes.
    int16_t Run(std::vector<ztest::ProgramStep> steps, HANDLE hPrev = 0) {
        return ztest::RunProgram(WinMain, instance, hPrev, &hwndMain, std::move(steps));
    }

    std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (const auto& t : zt::TextsDrawn(hwndMain))
            texts.push_back(t.text);
        return texts;
    }
    std::string Title() {
        char text[80];
        GetWindowText(hwndMain, text, sizeof text);
        return text;
    }
    // Repaints the whole window and keeps only what this paint drew.
    void Repaint() {
        zt::ClearTextsDrawn(hwndMain);
        InvalidateRect(hwndMain, NULL, TRUE);
        zt::PumpMessages();
    }
    std::vector<WORD> CheckedModes() {
        std::vector<WORD> checked;
        for (const auto& item : zt::MenuItems(GetSubMenu(GetMenu(hwndMain), 1)))
            if (item.checked)
                checked.push_back(item.id);
        return checked;
    }

    ScratchDir dir;
    HANDLE instance = 0;
};

void MakeCutFile(const char* name, int width, int height, unsigned seed) {
    WriteBytes(name, MakeCut(static_cast<int16_t>(width), static_cast<int16_t>(height),
                             MakePicture(width, height, seed)));
}

TEST_F(ShellTest, StartsWithItsTitleMenusAndNothingShown) {
    std::string title;
    std::vector<zt::MenuItemState> bar, file, modes, system;
    std::vector<std::string> texts;
    int16_t result = Run({[&] {
        title = Title();
        HMENU menu = GetMenu(hwndMain);
        bar = zt::MenuItems(menu);
        file = zt::MenuItems(GetSubMenu(menu, 0));
        modes = zt::MenuItems(GetSubMenu(menu, 1));
        system = zt::MenuItems(GetSystemMenu(hwndMain, FALSE));
        Repaint();
        texts = Texts();
    }});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(title, "Zendry TIFF File Utility");
    ASSERT_EQ(bar.size(), 2u);
    EXPECT_EQ(bar[0].text, "File");
    EXPECT_EQ(bar[1].text, "Conversion Mode");
    ASSERT_EQ(file.size(), 1u);
    EXPECT_EQ(file[0].id, 1000);
    EXPECT_EQ(file[0].text, "Convert...");
    ASSERT_EQ(modes.size(), 3u);
    EXPECT_TRUE(modes[0].checked);
    EXPECT_FALSE(modes[1].checked);
    EXPECT_FALSE(modes[2].checked);
    ASSERT_GE(system.size(), 2u);
    EXPECT_TRUE(system[system.size() - 2].separator);
    EXPECT_EQ(system.back().id, 200);
    EXPECT_EQ(system.back().text, "About...");
    EXPECT_TRUE(texts.empty());
    EXPECT_EQ(convMode, IDM_MODEA);
    EXPECT_STREQ(sourceFileName, "CUT.CUT");
    EXPECT_STREQ(targetFileName, "CUT.TIF");
}

TEST_F(ShellTest, ConvertsThroughBothDialogsAndShowsTheStatus) {
    MakeCutFile("pic.cut", 77, 21, 4);
    actions = {Type("pic"), Accept()};
    std::string title;
    std::vector<zt::TextDrawn> drawn;
    Run({[&] {
        zt::ChooseMenuItem(hwndMain, IDM_CONVERT);
        title = Title();
        zt::ClearTextsDrawn(hwndMain);
        InvalidateRect(hwndMain, NULL, TRUE);
        zt::PumpMessages();
        drawn = zt::TextsDrawn(hwndMain);
    }});
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].templateName, "FileOpen");
    EXPECT_EQ(dialogs[0].nameField, "*.CUT");
    EXPECT_TRUE(dialogs[0].okEnabled);
    EXPECT_EQ(dialogs[1].templateName, "FileWrite");
    EXPECT_EQ(dialogs[1].nameField, "PIC.TIF");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(title, "Zendry TIFF File Utility - PIC.CUT");
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].text, "Last File: PIC.CUT.");
    EXPECT_EQ(drawn[0].x, 0);
    EXPECT_EQ(drawn[0].y, 0);
    EXPECT_EQ(drawn[1].text, "Last Cut File was 77 X 21.");
    EXPECT_EQ(drawn[1].y, textMetrics.tmHeight);
    TiffImage t = ReadTiff("PIC.TIF");
    ASSERT_TRUE(t.ok) << t.errors;
    EXPECT_EQ(t.width, 77u);
    EXPECT_EQ(t.height, 21u);
    EXPECT_EQ(t.documentName, "PIC.CUT");
}

TEST_F(ShellTest, CancelAtEitherDialog) {
    MakeCutFile("pic.cut", 30, 4, 1);
    std::string titleAfterFirst, titleAfterSecond;
    std::vector<std::string> texts;
    actions = {Cancel(), Type("pic"), Cancel()};
    Run({[&] {
             zt::ChooseMenuItem(hwndMain, IDM_CONVERT);
             titleAfterFirst = Title();
         },
         [&] {
             zt::ChooseMenuItem(hwndMain, IDM_CONVERT);
             titleAfterSecond = Title();
             Repaint();
             texts = Texts();
         }});
    ASSERT_EQ(dialogs.size(), 3u);
    EXPECT_EQ(titleAfterFirst, "Zendry TIFF File Utility");
    EXPECT_STREQ(sourceFileName, "PIC.CUT");
    EXPECT_EQ(titleAfterSecond, "Zendry TIFF File Utility - PIC.CUT");
    EXPECT_FALSE(Exists("PIC.TIF"));
    EXPECT_TRUE(texts.empty());
    EXPECT_TRUE(boxes.empty());
}

// After a conversion, a Convert cancelled at the write dialog names the new
// source while the size is still the earlier file's.
TEST_F(ShellTest, CancelAfterAConversionKeepsTheEarlierSize) {
    MakeCutFile("one.cut", 40, 3, 1);
    MakeCutFile("two.cut", 50, 6, 2);
    std::vector<std::string> texts;
    actions = {Type("one"), Accept(), Type("two"), Cancel()};
    Run({[&] { zt::ChooseMenuItem(hwndMain, IDM_CONVERT); },
         [&] {
             zt::ChooseMenuItem(hwndMain, IDM_CONVERT);
             Repaint();
             texts = Texts();
         }});
    EXPECT_EQ(texts,
              (std::vector<std::string>{"Last File: TWO.CUT.", "Last Cut File was 40 X 3."}));
}

TEST_F(ShellTest, MissingSourceIsReportedAndClearsTheStatus) {
    MakeCutFile("pic.cut", 30, 4, 1);
    std::vector<std::string> texts;
    std::string title;
    actions = {Type("pic"), Accept(), Type("missing")};
    Run({[&] { zt::ChooseMenuItem(hwndMain, IDM_CONVERT); },
         [&] {
             zt::ChooseMenuItem(hwndMain, IDM_CONVERT);
             title = Title();
             Repaint();
             texts = Texts();
         }});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "File Not Found");
    EXPECT_EQ(boxes[0].caption, "TIFF");  // the platform's default caption: the module's name
    EXPECT_EQ(boxes[0].style, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(boxes[0].owner, hwndMain);
    EXPECT_EQ(dialogs.size(), 3u);  // no write dialog the second time
    EXPECT_EQ(title, "Zendry TIFF File Utility - PIC.CUT");
    EXPECT_TRUE(texts.empty());
    EXPECT_EQ(picWidth, 0);
}

// No brings the write dialog back with the proposal rebuilt from the source,
// not with what the user typed; Yes converts over the existing file.
TEST_F(ShellTest, ReplacePromptNoThenYes) {
    MakeCutFile("pic.cut", 24, 5, 3);
    WriteBytes("OTHER.TIF", {1, 2, 3});
    actions = {Type("pic"), Type("other"), Accept()};
    answers = {IDNO};
    WriteBytes("PIC.TIF", {9});
    answers.push_back(IDYES);
    Run({[&] { zt::ChooseMenuItem(hwndMain, IDM_CONVERT); }});
    ASSERT_EQ(dialogs.size(), 3u);
    EXPECT_EQ(dialogs[1].nameField, "PIC.TIF");
    EXPECT_EQ(dialogs[2].nameField, "PIC.TIF");
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto& box : boxes) {
        EXPECT_EQ(box.text, "Replace Existing File?");
        EXPECT_EQ(box.caption, "Warning");
        EXPECT_EQ(box.style, MB_YESNO | MB_ICONQUESTION);
    }
    EXPECT_EQ(ReadBytes("OTHER.TIF"), (std::vector<uint8_t>{1, 2, 3}));
    TiffImage t = ReadTiff("PIC.TIF");
    ASSERT_TRUE(t.ok) << t.errors;
    EXPECT_EQ(t.width, 24u);
    EXPECT_EQ(picWidth, 24);
}

// Convert onto every kind of target that can refuse the file, as a user
// without privileges: each gives the converter's text that is true of it
// ("File Not Found" for a target that cannot be created or cannot take the
// name, "Disk Is Full" for a disk or a file-size limit that runs out), and
// nothing under the folder changes but the one file a conversion writes;
// no temporary file stays. A symbolic link stays a link, also a dangling
// one, whose file the conversion creates.
TEST_F(ShellTest, ConvertOntoEveryKindOfTargetSaysWhyAndLosesNothing) {
    MakeCutFile("pic.cut", 600, 100, 6);
    ASSERT_TRUE(ztest::MakeTargetsThatRefuse(".TIF"));
    const std::string kReplace = "Replace Existing File?";
    const std::string kNotFound = "File Not Found";
    const std::string kFull = "Disk Is Full";
    const std::vector<ztest::TargetCase> cases = {
        {"a new file in a read-only folder", "ro\\new", false, {kNotFound}, nullptr},
        {"a writable file in a read-only folder", "ro\\old", false, {kReplace, kNotFound}, nullptr},
        {"a read-only file", "rw\\locked", false, {kReplace, kNotFound}, nullptr},
        {"another user's file in a sticky folder",
         "st\\theirs",
         false,
         {kReplace, kNotFound},
         nullptr},
        {"a full disk, a new file", "new", true, {kFull}, nullptr},
        {"a full disk, an existing file", "old", true, {kReplace, kFull}, nullptr},
        {"a dangling link into a missing folder", "lost", false, {kNotFound}, nullptr},
        {"a link", "link", false, {kReplace}, "REAL.TIF"},
        {"a dangling link", "dangle", false, {}, "MISSING.TIF"},
    };
    Run({[&] {
        ztest::ExpectTargets(cases, dir.path(), [&](const ztest::TargetCase& c) {
            boxes.clear();
            answers = {IDYES};
            actions = {Type("pic"), Type(c.typed)};
            zt::ChooseMenuItem(hwndMain, IDM_CONVERT);
            std::vector<std::string> texts;
            for (const auto& box : boxes)
                texts.push_back(box.text);
            return texts;
        });
    }});
    for (const char* written : {"REAL.TIF", "MISSING.TIF"}) {
        TiffImage t = ReadTiff(written);
        EXPECT_TRUE(t.ok) << written << ": " << t.errors;
        EXPECT_EQ(t.width, 600u) << written;
    }
    EXPECT_TRUE(fs::is_symlink("LINK.TIF"));
    EXPECT_EQ(fs::read_symlink("DANGLE.TIF"), "MISSING.TIF");
    ASSERT_EQ(chmod("RO", 0755), 0);
}

// A source or a target that is a pipe, not a file, is refused at once
// ("Error Reading File", "File Not Found"), and the converter never waits
// for whoever might be at the pipe's other end.
TEST_F(ShellTest, APipeIsRefusedWithoutWaiting) {
    MakeCutFile("pic.cut", 24, 5, 3);
    std::vector<std::string> asSource, asTarget;
    ztest::FifoPartner input("PIPE.CUT", ztest::FifoPartner::Reads);
    ztest::FifoPartner output("OUT.TIF", ztest::FifoPartner::Writes);
    ASSERT_TRUE(input.made() && output.made());
    actions = {Type("pipe"), Type("out"), Type("pic"), Type("out")};
    auto texts = [&] {
        std::vector<std::string> shown;
        for (const auto& box : boxes)
            shown.push_back(box.text);
        boxes.clear();
        return shown;
    };
    Run({[&] {
        zt::ChooseMenuItem(hwndMain, IDM_CONVERT);
        asSource = texts();
        answers = {IDYES};
        zt::ChooseMenuItem(hwndMain, IDM_CONVERT);
        asTarget = texts();
    }});
    EXPECT_EQ(asSource, (std::vector<std::string>{"Replace Existing File?", "Error Reading File"}));
    EXPECT_EQ(asTarget, (std::vector<std::string>{"Replace Existing File?", "File Not Found"}));
    EXPECT_EQ(output.BytesWritten(), 0);
}

// A target that is the source itself, by whatever name, is refused before
// the replace question and before anything is written: the source stays,
// and the command ends as after a failure.
TEST_F(ShellTest, ATargetThatIsTheSourceIsRefused) {
    MakeCutFile("good.cut", 16, 2, 1);
    MakeCutFile("pic.cut", 24, 5, 3);
    const std::vector<uint8_t> source = ReadBytes("pic.cut");
    std::filesystem::create_hard_link("pic.cut", "hard.tif");
    std::filesystem::create_symlink("pic.cut", "soft.tif");
    const char* targets[] = {"pic.cut", ".\\PIC.CUT", "hard.tif", "SOFT.TIF"};
    std::vector<std::function<void()>> steps;
    std::vector<std::vector<std::string>> texts;
    for (const char* target : targets) {
        actions.push_back(Type("good"));
        actions.push_back(Accept());
        actions.push_back(Type("pic"));
        actions.push_back(Type(target));
        steps.push_back([&] {
            std::filesystem::remove("GOOD.TIF");  // no replace question
            zt::ChooseMenuItem(hwndMain, IDM_CONVERT);
        });
        steps.push_back([&] {
            zt::ChooseMenuItem(hwndMain, IDM_CONVERT);
            Repaint();
            texts.push_back(Texts());
        });
    }
    Run(steps);
    ASSERT_EQ(boxes.size(), std::size(targets));
    for (size_t i = 0; i < boxes.size(); i++) {
        SCOPED_TRACE(targets[i]);
        EXPECT_EQ(boxes[i].text, "Source And Target Are The Same File");
        EXPECT_EQ(boxes[i].style, MB_OK | MB_ICONEXCLAMATION);
        EXPECT_TRUE(texts[i].empty());
    }
    EXPECT_EQ(picWidth, 0);
    EXPECT_EQ(ReadBytes("pic.cut"), source);
    EXPECT_TRUE(std::filesystem::is_symlink("soft.tif"));
    EXPECT_EQ(ReadBytes("hard.tif"), source);
}

TEST_F(ShellTest, FailedConversionShowsItsErrorAndNoStatus) {
    MakeCutFile("good.cut", 16, 2, 1);
    WriteBytes("BAD.CUT", {1, 0, 2});
    std::vector<std::string> texts;
    actions = {Type("good"), Accept(), Type("bad"), Accept()};
    Run({[&] { zt::ChooseMenuItem(hwndMain, IDM_CONVERT); },
         [&] {
             zt::ChooseMenuItem(hwndMain, IDM_CONVERT);
             Repaint();
             texts = Texts();
         }});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Not A Valid Cut File");
    EXPECT_TRUE(texts.empty());
    EXPECT_EQ(picWidth, 0);
    EXPECT_EQ(picHeight, 0);
}

// The window is painted again once a failure has been handled, with no
// status: also when it was painted during the dialogs (a modal loop
// delivers paints) while the earlier conversion's size was still set.
TEST_F(ShellTest, AFailureRepaintsTheWindowWithoutItsStatus) {
    MakeCutFile("big.cut", 300, 40, 1);
    WriteBytes("GARBAGE.CUT", {0x47, 0x41, 0x52});  // shorter than a header
    MakeCutFile("good.cut", 20, 2, 2);
    auto paintThenAccept = [](HWND hDlg) {
        zt::PumpMessages();
        zt::ClickButton(hDlg, IDOK);
    };
    auto inkedRows = [] {
        const QImage* image = zt::WindowImage(hwndMain);
        const QRgb blank = image->pixel(image->width() - 1, image->height() - 1);
        int rows = 0;
        for (int y = 0; y < 2 * textMetrics.tmHeight && y < image->height(); ++y) {
            for (int x = 0; x < image->width(); ++x) {
                if (image->pixel(x, y) != blank) {
                    ++rows;
                    break;
                }
            }
        }
        return rows;
    };
    int afterGood = -1, afterBad = -1, afterMissing = -1;
    actions = {Type("big"),  paintThenAccept, Type("garbage"), paintThenAccept,
               Type("good"), paintThenAccept, Type("missing")};
    Run({[&] {
             zt::ChooseMenuItem(hwndMain, IDM_CONVERT);
             afterGood = inkedRows();
         },
         [&] {
             zt::ChooseMenuItem(hwndMain, IDM_CONVERT);
             afterBad = inkedRows();
         },
         [&] { zt::ChooseMenuItem(hwndMain, IDM_CONVERT); },
         [&] {
             zt::ChooseMenuItem(hwndMain, IDM_CONVERT);
             afterMissing = inkedRows();
         }});
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Not A Valid Cut File");
    EXPECT_EQ(boxes[1].text, "File Not Found");
    EXPECT_GT(afterGood, 0);
    EXPECT_EQ(afterBad, 0);
    EXPECT_EQ(afterMissing, 0);
}

// A UTF-8 name of the file system is the programs' 8-bit name: chosen in
// the list, shown in the title and status, converted to the UTF-8 name of
// the upper-cased target.
TEST_F(ShellTest, ConvertsAFileNamedBeyondAscii) {
    MakeCutFile(
        "\xC3\x9Cn\xC3\xAF"
        "code.cut",
        12, 3, 5);  // Ünïcode.cut
    std::vector<std::string> listed;
    actions = {[&](HWND hDlg) {
                   listed = zt::ListItems(hDlg, 2020);
                   zt::DoubleClickListItem(hDlg, 2020,
                                           "\xDCN\xCF"
                                           "CODE.CUT");
               },
               Accept()};
    std::string title;
    Run({[&] {
        zt::ChooseMenuItem(hwndMain, IDM_CONVERT);
        title = Title();
        Repaint();
    }});
    EXPECT_NE(std::find(listed.begin(), listed.end(),
                        "\xDCN\xCF"
                        "CODE.CUT"),
              listed.end());
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[1].nameField,
              "\xDCN\xCF"
              "CODE.TIF");
    EXPECT_EQ(title,
              "Zendry TIFF File Utility - \xDCN\xCF"
              "CODE.CUT");
    EXPECT_TRUE(boxes.empty());
    TiffImage t = ReadTiff(
        "\xC3\x9CN\xC3\x8F"
        "CODE.TIF");
    ASSERT_TRUE(t.ok) << t.errors;
    EXPECT_EQ(t.width, 12u);
}

// Every file of the table of names, chosen in the open dialog's list by the
// name it is listed under, converts to the target the write dialog proposes
// from that name; file i is i + 3 pixels wide, so each target tells which
// file was read.
TEST_F(ShellTest, ConvertsEachFileOfTheTableOfNamesByItsListedName) {
    const std::vector<std::string>& names = ztest::TableOfFileNames();
    for (size_t i = 0; i < names.size(); ++i)
        MakeCutFile(names[i].c_str(), static_cast<int>(i) + 3, 2, 7);
    std::vector<zplatform::FolderEntry> entries;
    ASSERT_TRUE(zplatform::ListFolder(zplatform::HostCurrentDirectory(), &entries));
    std::vector<std::string> listed;
    for (const std::string& n : names) {
        auto e = std::find_if(entries.begin(), entries.end(),
                              [&](const zplatform::FolderEntry& f) { return f.hostName == n; });
        ASSERT_NE(e, entries.end()) << n;
        listed.push_back(e->dosName);
        actions.push_back([item = e->dosName](HWND hDlg) {
            EXPECT_TRUE(zt::DoubleClickListItem(hDlg, 2020, item.c_str())) << item;
        });
        actions.push_back(Accept());
    }
    Run({[&] {
        for (size_t i = 0; i < names.size(); ++i)
            zt::ChooseMenuItem(hwndMain, IDM_CONVERT);
    }});
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(dialogs.size(), 2 * names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const std::string target = listed[i].substr(0, listed[i].size() - 4) + ".TIF";
        EXPECT_EQ(dialogs[2 * i + 1].nameField, target);
        TiffImage t = ReadTiff(zplatform::HostNameOf(target));
        ASSERT_TRUE(t.ok) << t.errors;
        EXPECT_EQ(t.width, i + 3);
    }
}

// Modes: exactly one checked, each conversion under the mode chosen last,
// and a second conversion of the run independent of the first.
TEST_F(ShellTest, ModesAndASecondConversion) {
    std::vector<std::vector<uint8_t>> rows = MakePicture(19, 4, 8);
    WriteBytes("pic.cut", MakeCut(19, 4, rows));
    std::vector<std::vector<WORD>> checked;
    actions = {Type("pic"), Accept(), Type("pic"), Accept()};
    answers = {IDYES};
    std::vector<uint8_t> first;
    Run({[&] {
             zt::ChooseMenuItem(hwndMain, IDM_MODEB);
             checked.push_back(CheckedModes());
             zt::ChooseMenuItem(hwndMain, IDM_MODEC);
             checked.push_back(CheckedModes());
         },
         [&] {
             zt::ChooseMenuItem(hwndMain, IDM_CONVERT);
             first = ReadBytes("PIC.TIF");
             zt::ChooseMenuItem(hwndMain, IDM_MODEA);
             checked.push_back(CheckedModes());
             zt::ChooseMenuItem(hwndMain, IDM_CONVERT);
         }});
    EXPECT_EQ(checked[0], std::vector<WORD>{IDM_MODEB});
    EXPECT_EQ(checked[1], std::vector<WORD>{IDM_MODEC});
    EXPECT_EQ(checked[2], std::vector<WORD>{IDM_MODEA});
    WriteBytes("first.tif", first);
    TiffImage c = ReadTiff("first.tif");
    TiffImage a = ReadTiff("PIC.TIF");
    ASSERT_TRUE(c.ok && a.ok) << c.errors << a.errors;
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(c.rows[y], ExpectedBits(rows[y], 'C', 19));
        EXPECT_EQ(a.rows[y], ExpectedBits(rows[y], 'A', 19));
    }
}

TEST_F(ShellTest, AboutBoxFromTheSystemMenu) {
    actions = {[](HWND hDlg) { zt::ClickButton(hDlg, IDOK); }};
    bool stillUp = true;
    Run({[&] {
        zt::ChooseSystemMenuItem(hwndMain, IDM_ABOUT);
        stillUp = IsWindow(hwndMain);
    }});
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].templateName, "#500");
    EXPECT_TRUE(stillUp);
}

// A WM_COMMAND from a control (its window in lParam) is not a menu command.
TEST_F(ShellTest, CommandsFromControlsAreIgnored) {
    Run({[&] { SendMessage(hwndMain, WM_COMMAND, IDM_CONVERT, MAKELONG(7, 0)); },
         [&] { SendMessage(hwndMain, WM_COMMAND, IDM_MODEB, MAKELONG(7, 0)); }});
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(convMode, IDM_MODEA);
}

// A later instance copies the first one's texts and cursor and loads its
// own title and default names.
TEST_F(ShellTest, LaterInstanceStartsFresh) {
    Run({[&] {}});
    // What the first instance left behind, with state a later one must not see.
    std::strcpy(sourceFileName, "OLD.CUT");
    std::strcpy(titleText, "changed");
    HANDLE hPrev =
        zt::CapturePreviousInstance(&programResources, {{className, sizeof className},
                                                        {aboutItemText, sizeof aboutItemText},
                                                        {filePattern, sizeof filePattern},
                                                        {defaultExt, sizeof defaultExt},
                                                        {targetPattern, sizeof targetPattern},
                                                        {targetExt, sizeof targetExt},
                                                        {&hWaitCursor, sizeof hWaitCursor}});
    ASSERT_NE(hPrev, 0);
    HCURSOR cursor = hWaitCursor;
    std::memset(className, 0, sizeof className);
    hWaitCursor = 0;
    instance = zplatform::RegisterModule(&programResources);
    std::string title;
    std::vector<WORD> checked;
    Run({[&] {
            title = Title();
            checked = CheckedModes();
        }},
        hPrev);
    EXPECT_EQ(title, "Zendry TIFF File Utility");
    EXPECT_STREQ(className, "Tiff");
    EXPECT_STREQ(sourceFileName, "CUT.CUT");
    EXPECT_STREQ(targetFileName, "CUT.TIF");
    EXPECT_EQ(hWaitCursor, cursor);
    EXPECT_EQ(checked, std::vector<WORD>{IDM_MODEA});
}

}  // namespace
