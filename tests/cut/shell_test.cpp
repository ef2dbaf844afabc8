// The shell of the clipboard utility: start-up with and without a file on
// the command line, the menus and their greying, the file commands with
// their dialogs and questions, the modes, closing, the About box and a
// later instance.
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <cstring>
#include <filesystem>

#include "cuttest.h"
#include "fifo.h"
#include "kernel/testhooks.h"

using namespace cuttest;
namespace fs = std::filesystem;

namespace {

std::string Upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return s;
}

class ShellTest : public CutTest {
  protected:
    // Opens the menu (WM_INITMENU) and gives an item's state.
    zt::MenuItemState AfterInitMenu(WORD id) {
        SendMessage(hwndMain, WM_INITMENU, GetMenu(hwndMain), 0);
        return Item(id);
    }
    void LoadPicture(const char* name) {
        lstrcpy(currentFileName, name);
        SetTitle(currentFileName);
        ReadCutFile(currentFileName);
    }
};

TEST_F(ShellTest, StartsWithItsMenusAndNoPicture) {
    std::string title;
    std::vector<zt::MenuItemState> bar, file, edit, mode, system;
    std::vector<std::string> texts;
    int16_t result = Run({[&] {
        title = Title();
        HMENU menu = GetMenu(hwndMain);
        bar = zt::MenuItems(menu);
        file = zt::MenuItems(GetSubMenu(menu, FILEPOPUP));
        edit = zt::MenuItems(GetSubMenu(menu, EDITPOPUP));
        SendMessage(hwndMain, WM_INITMENU, menu, 0);
        mode = zt::MenuItems(GetSubMenu(menu, MODEPOPUP));
        file = zt::MenuItems(GetSubMenu(menu, FILEPOPUP));
        edit = zt::MenuItems(GetSubMenu(menu, EDITPOPUP));
        system = zt::MenuItems(GetSystemMenu(hwndMain, FALSE));
        texts = RepaintTexts();
    }});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(title, "Zendry Cut File Utility");
    ASSERT_EQ(bar.size(), 3u);
    EXPECT_EQ(bar[0].text, "File");
    EXPECT_EQ(bar[1].text, "Edit");
    EXPECT_EQ(bar[2].text, "Mode");

    struct Want {
        WORD id;
        const char* text;
        bool grayed;
    };
    auto expect = [](const std::vector<zt::MenuItemState>& items, const std::vector<Want>& want) {
        ASSERT_EQ(items.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            if (want[i].text == nullptr) {
                EXPECT_TRUE(items[i].separator);
                continue;
            }
            EXPECT_EQ(items[i].id, want[i].id);
            EXPECT_EQ(items[i].text, want[i].text);
            EXPECT_EQ(items[i].grayed, want[i].grayed) << want[i].text;
        }
    };
    // No picture: Save, Save As and Copy greyed; an empty clipboard: Paste.
    expect(file, {{IDM_NEW, "New", false},
                  {IDM_OPEN, "Open...", false},
                  {IDM_SAVE, "Save", true},
                  {IDM_SAVEAS, "Save As...", true}});
    expect(edit, {{IDM_COPY, "Copy\tF2", true}, {IDM_PASTE, "Paste\tIns", true}});
    // Color only on a display of more than two colours.
    expect(mode, {{IDM_MODEA, "Mode A", false},
                  {IDM_MODEB, "Mode B", false},
                  {IDM_MODEC, "Mode C", false},
                  {0, nullptr, false},
                  {IDM_MONOCHROME, "Monochrome", false},
                  {IDM_COLOR, "Color", display.colors <= 2}});
    std::vector<WORD> checked;
    for (const auto& item : mode)
        if (item.checked)
            checked.push_back(item.id);
    EXPECT_EQ(checked, (std::vector<WORD>{IDM_MODEA, IDM_MONOCHROME}));
    ASSERT_GE(system.size(), 2u);
    EXPECT_TRUE(system[system.size() - 2].separator);
    EXPECT_EQ(system.back().id, IDM_ABOUT);
    EXPECT_EQ(system.back().text, "About...");
    EXPECT_EQ(texts, std::vector<std::string>{"There is no current file."});
    EXPECT_STREQ(currentFileName, "CUT.CUT");
    EXPECT_EQ(deviceColors, display.colors);
    EXPECT_EQ(picPlanes, display.planes);
    EXPECT_EQ(picBitsPerPixel, display.bitsPixel);
    EXPECT_TRUE(boxes.empty());
}

// Paste follows the clipboard: enabled while it offers a picture, greyed
// while it is empty or held open; Copy, Save and Save As follow the picture.
TEST_F(ShellTest, GreyingFollowsThePictureAndTheClipboard) {
    WriteCut("pic.cut", ztest::MakePicture(10, 3, 1));
    bool pasteWithImage = false, pasteHeldOpen = false, pasteEmpty = false;
    std::vector<bool> withPicture;
    Run({[&] {
        QImage image(5, 5, QImage::Format_RGB32);
        image.fill(qRgb(255, 255, 255));
        QGuiApplication::clipboard()->setImage(image);
        pasteWithImage = !AfterInitMenu(IDM_PASTE).grayed;
        OpenClipboard(hwndMain);
        pasteHeldOpen = !AfterInitMenu(IDM_PASTE).grayed;
        CloseClipboard();
        QGuiApplication::clipboard()->clear();
        pasteEmpty = !AfterInitMenu(IDM_PASTE).grayed;
        LoadPicture("PIC.CUT");
        for (WORD id : {IDM_COPY, IDM_SAVE, IDM_SAVEAS, IDM_NEW, IDM_OPEN})
            withPicture.push_back(!AfterInitMenu(id).grayed);
    }});
    EXPECT_TRUE(pasteWithImage);
    EXPECT_FALSE(pasteHeldOpen);
    EXPECT_FALSE(pasteEmpty);
    EXPECT_EQ(withPicture, std::vector<bool>(5, true));
}

// ---- the command line -------------------------------------------------------

struct CommandLineCase {
    const char* what;
    // Made in the scratch directory before the start (paths relative to it).
    std::vector<std::string> files;
    // The arguments; "@" stands for the scratch directory's path.
    std::vector<std::string> args;
    // The name the program ends up with ("@": the scratch directory's path
    // upper-cased), the title, whether the picture is there, the boxes shown,
    // and the current directory afterwards (relative to the scratch one).
    std::string name;
    std::string title;
    bool loaded;
    std::vector<std::string> boxes;
    std::string directory;
};

std::string LongDir() {
    return std::string(60, 'd') + "/" + std::string(60, 'e');
}

const std::string kTitle = "Zendry Cut File Utility";

const CommandLineCase kCommandLines[] = {
    {"a name without extension",
     {"pic.cut"},
     {"pic"},
     "PIC.CUT",
     kTitle + " - PIC.CUT",
     true,
     {},
     ""},
    {"found without regard to case",
     {"pIC.cUt"},
     {"Pic"},
     "PIC.CUT",
     kTitle + " - PIC.CUT",
     true,
     {},
     ""},
    {"a missing file", {}, {"missing"}, "CUT.CUT", kTitle, false, {"File Not Found"}, ""},
    {"spaces and all",
     {"my pic.cut"},
     {"my pic"},
     "MY PIC.CUT",
     kTitle + " - MY PIC.CUT",
     true,
     {},
     ""},
    {"a dot in the directory",
     {"sub/a.b"},
     {"@\\sub\\a.b"},
     "@\\SUB\\A.B",
     kTitle + " - A.B",
     true,
     {},
     ""},
    {"only the first argument",
     {"pic.cut"},
     {"pic", "other"},
     "PIC.CUT",
     kTitle + " - PIC.CUT",
     true,
     {},
     ""},
    // 127 characters: the name fits, the title has no room for it.
    {"just fits",
     {std::string(123, 'a') + ".cut"},
     {std::string(123, 'a')},
     Upper(std::string(123, 'a')) + ".CUT",
     kTitle + " - ",
     true,
     {},
     ""},
    {"too long: opened from its own directory",
     {LongDir() + "/pic.cut"},
     {"@/" + LongDir() + "/pic"},
     "PIC.CUT",
     kTitle + " - PIC.CUT",
     true,
     {},
     LongDir()},
    {"too long even bare",
     {},
     {std::string(124, 'a')},
     "CUT.CUT",
     kTitle,
     false,
     {"Invalid Filename"},
     ""},
};

class CommandLineTest : public ShellTest, public ::testing::WithParamInterface<CommandLineCase> {};

std::string Substitute(const std::string& text, const std::string& dir) {
    std::string out = text;
    size_t at = out.find('@');
    if (at != std::string::npos)
        out.replace(at, 1, dir);
    return out;
}

TEST_P(CommandLineTest, StartsWithTheFileItNames) {
    const CommandLineCase& c = GetParam();
    SCOPED_TRACE(c.what);
    for (const std::string& f : c.files) {
        fs::path parent = fs::path(f).parent_path();
        if (!parent.empty())
            fs::create_directories(parent);
        WriteCut(f, ztest::MakePicture(12, 4, 2));
    }
    std::vector<std::string> args;
    for (const std::string& a : c.args)
        args.push_back(Substitute(a, dir.path()));
    std::string title, name, cwd;
    bool loaded = false;
    int width = 0;
    Run({[&] {
            title = Title();
            name = currentFileName;
            loaded = hPicture != 0;
            width = picWidth;
            cwd = fs::current_path().string();
        }},
        args);
    EXPECT_EQ(name, Substitute(c.name, Upper(dir.path())));
    EXPECT_EQ(title, c.title);
    EXPECT_EQ(loaded, c.loaded);
    EXPECT_EQ(width, c.loaded ? 12 : 0);
    EXPECT_EQ(BoxTexts(), c.boxes);
    fs::path want = dir.path();
    if (!c.directory.empty())
        want /= c.directory;
    EXPECT_EQ(fs::path(cwd), want);
}

// Each case is named for what it shows.
std::string CaseName(const ::testing::TestParamInfo<CommandLineCase>& info) {
    std::string name;
    for (const char* p = info.param.what; *p != '\0'; ++p)
        if (isalnum(static_cast<unsigned char>(*p)))
            name += *p;
    return name;
}

// A case's value is long; gtest shows its name instead.
void PrintTo(const CommandLineCase& c, std::ostream* os) {
    *os << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLineTest, ::testing::ValuesIn(kCommandLines), CaseName);

// ---- the commands -----------------------------------------------------------

// New without a picture does nothing at all; with one it asks first: Cancel
// keeps it, No clears it.
TEST_F(ShellTest, NewAsksBeforeClearingThePicture) {
    WriteCut("pic.cut", ztest::MakePicture(16, 4, 3));
    std::vector<zt::TextDrawn> paintAfterEmptyNew;
    std::string nameAfterEmptyNew;
    bool keptAfterCancel = false;
    std::string titleAfterNo;
    Run({[&] {
        lstrcpy(currentFileName, "OTHER.CUT");
        zt::ClearTextsDrawn(hwndMain);
        EXPECT_TRUE(zt::ChooseMenuItem(hwndMain, IDM_NEW));
        zt::PumpMessages();
        paintAfterEmptyNew = zt::TextsDrawn(hwndMain);
        nameAfterEmptyNew = currentFileName;
        LoadPicture("PIC.CUT");
        answers = {IDCANCEL, IDNO};
        zt::ChooseMenuItem(hwndMain, IDM_NEW);
        keptAfterCancel = hPicture != 0 && picWidth == 16;
        zt::ChooseMenuItem(hwndMain, IDM_NEW);
        titleAfterNo = Title();
    }});
    EXPECT_TRUE(paintAfterEmptyNew.empty());
    EXPECT_EQ(nameAfterEmptyNew, "OTHER.CUT");
    EXPECT_TRUE(keptAfterCancel);
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto& box : boxes) {
        EXPECT_EQ(box.text, "Save PIC.CUT ?");
        EXPECT_EQ(box.caption, "Cut");
        EXPECT_EQ(box.style, MB_YESNOCANCEL | MB_ICONQUESTION);
        EXPECT_EQ(box.owner, hwndMain);
    }
    EXPECT_EQ(hPicture, 0);
    EXPECT_EQ(picWidth, 0);
    EXPECT_EQ(titleAfterNo, "Zendry Cut File Utility");
    EXPECT_STREQ(currentFileName, "CUT.CUT");
}

// Open runs the open dialog, loads the file it names without asking about
// the picture shown, and a failed Open leaves no picture.
TEST_F(ShellTest, OpenLoadsTheChosenFile) {
    WriteCut("one.cut", ztest::MakePicture(21, 5, 1));
    WriteCut("two.cut", ztest::MakePicture(13, 8, 2));
    actions = {Type("one"), Type("two"), Cancel(), Type("missing")};
    std::vector<std::string> titles;
    std::vector<int> widths;
    Run({[&] {
        for (int i = 0; i < 4; ++i) {
            zt::ChooseMenuItem(hwndMain, IDM_OPEN);
            titles.push_back(Title());
            widths.push_back(picWidth);
        }
    }});
    ASSERT_EQ(dialogs.size(), 4u);
    EXPECT_EQ(dialogs[0].templateName, "FileOpen");
    EXPECT_EQ(dialogs[0].nameField, "*.CUT");
    EXPECT_TRUE(dialogs[0].okEnabled);
    EXPECT_EQ(titles, (std::vector<std::string>{kTitle + " - ONE.CUT", kTitle + " - TWO.CUT",
                                                kTitle + " - TWO.CUT", kTitle}));
    EXPECT_EQ(widths, (std::vector<int>{21, 13, 13, 0}));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"File Not Found"});
    EXPECT_EQ(hPicture, 0);
    EXPECT_STREQ(currentFileName, "CUT.CUT");
}

// A name that is a pipe, not a file, named on the command line: the window
// comes up at once with "Error Reading File" and no picture; the program
// never waits for whoever might be at the pipe's other end.
TEST_F(ShellTest, APipeOnTheCommandLineIsRefusedWithoutWaiting) {
    ztest::FifoPartner input("PIPE.CUT", ztest::FifoPartner::Reads);
    ASSERT_TRUE(input.made());
    std::string title;
    bool noPicture = false;
    Run({[&] {
            title = Title();
            noPicture = hPicture == 0;
        }},
        {"pipe"});
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Error Reading File"});
    EXPECT_TRUE(noPicture);
    EXPECT_EQ(title, kTitle);
}

// A pipe chosen in the Open dialog is refused as on the command line, and
// one chosen to save to is refused as a file that cannot be created ("File
// Not Found"): nothing is sent into it, and the picture stays.
TEST_F(ShellTest, APipeChosenInTheDialogsIsRefusedWithoutWaiting) {
    WriteCut("pic.cut", ztest::MakePicture(9, 2, 4));
    std::vector<std::string> afterOpen, afterSave;
    bool keptAfterSave = false;
    ztest::FifoPartner input("PIPE.CUT", ztest::FifoPartner::Reads);
    ztest::FifoPartner output("OUT.CUT", ztest::FifoPartner::Writes);
    ASSERT_TRUE(input.made() && output.made());
    actions = {Type("pipe"), Type("out")};
    Run({[&] {
        zt::ChooseMenuItem(hwndMain, IDM_OPEN);
        afterOpen = BoxTexts();
        LoadPicture("PIC.CUT");
        boxes.clear();
        answers = {IDYES};
        zt::ChooseMenuItem(hwndMain, IDM_SAVEAS);
        afterSave = BoxTexts();
        keptAfterSave = hPicture != 0 && picWidth == 9;
    }});
    EXPECT_EQ(afterOpen, std::vector<std::string>{"Error Reading File"});
    EXPECT_EQ(afterSave,
              (std::vector<std::string>{"Replace Existing OUT.CUT ?", "File Not Found"}));
    EXPECT_TRUE(keptAfterSave);
    EXPECT_EQ(output.BytesWritten(), 0);
}

// Save over the file the picture came from asks to replace it; No goes on
// to Save As, each further No back to the dialog, and Cancel ends it with
// the last name accepted. Save As then writes a new name.
TEST_F(ShellTest, SaveAndTheReplaceLoop) {
    std::vector<uint8_t> original = ztest::MakeCut(9, 2, {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {0}});
    ztest::WriteBytes("pic.cut", original);
    ztest::WriteBytes("OTHER.CUT", {7, 7});
    actions = {Type("other"), Accept(), Cancel(), Type("new")};
    answers = {IDNO, IDNO, IDNO};
    std::string titleAfterSave, titleAfterSaveAs;
    std::vector<zt::TextDrawn> paintAfterSave;
    Run({[&] {
        LoadPicture("PIC.CUT");
        zt::ChooseMenuItem(hwndMain, IDM_SAVE);
        titleAfterSave = Title();
        zt::ChooseMenuItem(hwndMain, IDM_SAVEAS);
        titleAfterSaveAs = Title();
    }});
    ASSERT_EQ(dialogs.size(), 4u);
    for (const auto& d : dialogs)
        EXPECT_EQ(d.templateName, "FileSaveAs");
    EXPECT_EQ(dialogs[0].nameField, "PIC.CUT");
    EXPECT_EQ(dialogs[1].nameField, "OTHER.CUT");
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Replace Existing PIC.CUT ?",
                                                    "Replace Existing OTHER.CUT ?",
                                                    "Replace Existing OTHER.CUT ?"}));
    EXPECT_EQ(titleAfterSave, kTitle + " - OTHER.CUT");
    EXPECT_EQ(titleAfterSaveAs, kTitle + " - NEW.CUT");
    EXPECT_EQ(ztest::ReadBytes("pic.cut"), original);
    EXPECT_EQ(ztest::ReadBytes("OTHER.CUT"), (std::vector<uint8_t>{7, 7}));
    CutContent saved = ReadCut("NEW.CUT");
    ASSERT_TRUE(saved.ok);
    EXPECT_EQ(saved.width, 9);
    EXPECT_EQ(saved.height, 2);
    EXPECT_STREQ(currentFileName, "NEW.CUT");
}

// A name that the Save As dialog takes but that cannot be a file name
// ("Invalid Filename") leaves the picture with its own name: the title and
// the status line both name the file it came from, after Save As and after
// the save question's own Save As.
TEST_F(ShellTest, ARefusedNameLeavesTheTitleOnThePicturesFile) {
    WriteCut("pic.cut", ztest::MakePicture(9, 2, 4));
    actions = {Type("bad*"), Type("bad?")};
    std::string titleAfterSaveAs, titleAfterClose;
    std::vector<std::string> statusAfterSaveAs;
    bool openAfterClose = false;
    Run({[&] {
        LoadPicture("PIC.CUT");
        zt::ChooseMenuItem(hwndMain, IDM_SAVEAS);
        titleAfterSaveAs = Title();
        statusAfterSaveAs = RepaintTexts();
        // Yes to "Save PIC.CUT ?", No to replacing it: the dialog again.
        answers = {IDYES, IDNO};
        zt::CloseWindow(hwndMain);
        openAfterClose = IsWindow(hwndMain);
        titleAfterClose = Title();
    }});
    EXPECT_EQ(BoxTexts(),
              (std::vector<std::string>{"Invalid Filename", "Save PIC.CUT ?",
                                        "Replace Existing PIC.CUT ?", "Invalid Filename"}));
    EXPECT_EQ(titleAfterSaveAs, kTitle + " - PIC.CUT");
    ASSERT_FALSE(statusAfterSaveAs.empty());
    EXPECT_EQ(statusAfterSaveAs[0], "Current file: PIC.CUT.");
    EXPECT_TRUE(openAfterClose);
    EXPECT_EQ(titleAfterClose, kTitle + " - PIC.CUT");
    EXPECT_STREQ(currentFileName, "PIC.CUT");
}

// The Edit menu and its keys: F2 copies, Ins pastes, each as its command.
TEST_F(ShellTest, CopyAndPasteByMenuAndKeys) {
    WriteCut("pic.cut", ztest::MakePicture(26, 6, 9));
    QSize byKey, byMenu;
    int pastedWidth = 0;
    Run({[&] {
             LoadPicture("PIC.CUT");
             zt::PressKey(hwndMain, VK_F2);
         },
         [&] {
             byKey = QGuiApplication::clipboard()->image().size();
             QImage image(31, 4, QImage::Format_RGB32);
             image.fill(qRgb(0, 0, 0));
             QGuiApplication::clipboard()->setImage(image);
             zt::PressKey(hwndMain, VK_INSERT);
         },
         [&] {
             pastedWidth = picWidth;
             zt::ChooseMenuItem(hwndMain, IDM_COPY);
             byMenu = QGuiApplication::clipboard()->image().size();
         }});
    EXPECT_EQ(byKey, QSize(26, 6));
    EXPECT_EQ(pastedWidth, 31);
    EXPECT_EQ(byMenu, QSize(31, 4));
    EXPECT_TRUE(boxes.empty());
}

// A mode without a picture only moves the check mark; with one it asks
// "Open %s Again ?" (also for the mode already chosen): Yes reads the file
// again under the new mode, No keeps the picture as it was.
TEST_F(ShellTest, ModesAskToOpenTheFileAgain) {
    std::vector<std::vector<uint8_t>> rows = {{0, 1, 2, 3, 128, 129, 200, 255, 4, 6}};
    WriteCut("pic.cut", rows);
    std::vector<std::vector<WORD>> checked;
    std::vector<uint8_t> modeA, afterNo, modeB, modeC;
    Run({[&] {
        zt::ChooseMenuItem(hwndMain, IDM_MODEB);
        checked.push_back(CheckedModes());
        zt::ChooseMenuItem(hwndMain, IDM_MODEA);
        LoadPicture("PIC.CUT");
        modeA = PictureBytes();
        answers = {IDNO, IDYES, IDYES};
        zt::ChooseMenuItem(hwndMain, IDM_MODEB);
        checked.push_back(CheckedModes());
        afterNo = PictureBytes();
        zt::ChooseMenuItem(hwndMain, IDM_MODEB);
        modeB = PictureBytes();
        zt::ChooseMenuItem(hwndMain, IDM_MODEC);
        checked.push_back(CheckedModes());
        modeC = PictureBytes();
    }});
    EXPECT_EQ(checked[0], (std::vector<WORD>{IDM_MODEB, IDM_MONOCHROME}));
    EXPECT_EQ(checked[1], (std::vector<WORD>{IDM_MODEB, IDM_MONOCHROME}));
    EXPECT_EQ(checked[2], (std::vector<WORD>{IDM_MODEC, IDM_MONOCHROME}));
    ASSERT_EQ(boxes.size(), 3u);
    for (const auto& box : boxes) {
        EXPECT_EQ(box.text, "Open PIC.CUT Again ?");
        EXPECT_EQ(box.caption, "Cut");
        EXPECT_EQ(box.style, MB_YESNO | MB_ICONQUESTION);
    }
    auto packed = [&](WORD mode) {
        std::vector<std::vector<uint8_t>> mapped = rows;
        for (uint8_t& v : mapped[0])
            v = Mapped(v, mode, display.colors);
        return PackedRows(mapped, display.bitsPixel, modeA.size());
    };
    EXPECT_EQ(modeA, packed(IDM_MODEA));
    EXPECT_EQ(afterNo, modeA);
    EXPECT_EQ(modeB, packed(IDM_MODEB));
    EXPECT_EQ(modeC, packed(IDM_MODEC));
    EXPECT_NE(modeB, modeA);
}

// Color and Monochrome move their check mark and repaint at once.
TEST_F(ShellTest, ColorAndMonochromeRepaintAtOnce) {
    std::vector<WORD> checkedColor, checkedMono;
    std::vector<std::string> paintColor, paintMono;
    auto texts = [] {
        std::vector<std::string> t;
        for (const auto& d : zt::TextsDrawn(hwndMain))
            t.push_back(d.text);
        return t;
    };
    Run({[&] {
             zt::ClearTextsDrawn(hwndMain);
             DoCommand(IDM_COLOR);
             checkedColor = CheckedModes();
         },
         [&] {
             paintColor = texts();
             zt::ClearTextsDrawn(hwndMain);
             DoCommand(IDM_MONOCHROME);
             checkedMono = CheckedModes();
         },
         [&] { paintMono = texts(); }});
    EXPECT_EQ(checkedColor, (std::vector<WORD>{IDM_MODEA, IDM_COLOR}));
    EXPECT_EQ(checkedMono, (std::vector<WORD>{IDM_MODEA, IDM_MONOCHROME}));
    EXPECT_EQ(paintColor.size(), 5u);
    EXPECT_EQ(paintMono, std::vector<std::string>{"There is no current file."});
}

// ---- closing ----------------------------------------------------------------

// Closing with a picture asks "Save %s ?": Cancel keeps the window, No
// closes it without writing.
TEST_F(ShellTest, CloseCancelThenNo) {
    std::vector<uint8_t> file = ztest::MakeCut(8, 1, {{1, 0, 1, 0, 1, 0, 1, 0}});
    ztest::WriteBytes("pic.cut", file);
    answers = {IDCANCEL, IDNO};
    bool afterCancel = false, afterNo = true;
    int16_t result = Run({[&] {
        LoadPicture("PIC.CUT");
        zt::CloseWindow(hwndMain);
        zt::PumpMessages();
        afterCancel = IsWindow(hwndMain);
        zt::CloseWindow(hwndMain);
        afterNo = IsWindow(hwndMain);
    }});
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(afterCancel);
    EXPECT_FALSE(afterNo);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Save PIC.CUT ?", "Save PIC.CUT ?"}));
    EXPECT_EQ(ztest::ReadBytes("pic.cut"), file);
}

// Yes writes the picture (over its own file, once replacing is allowed)
// and closes.
TEST_F(ShellTest, CloseYesWritesThenCloses) {
    WriteCut("pic.cut", {{9, 9, 9, 0, 0, 0}});
    answers = {IDYES, IDYES};
    bool open = true;
    Run({[&] {
        LoadPicture("PIC.CUT");
        zt::CloseWindow(hwndMain);
        open = IsWindow(hwndMain);
    }});
    EXPECT_FALSE(open);
    EXPECT_EQ(BoxTexts(),
              (std::vector<std::string>{"Save PIC.CUT ?", "Replace Existing PIC.CUT ?"}));
    CutContent saved = ReadCut("pic.cut");
    ASSERT_TRUE(saved.ok);
    ASSERT_EQ(saved.rows.size(), 1u);
    EXPECT_EQ(saved.rows[0], (std::vector<uint8_t>{1, 1, 1, 0, 0, 0}));
}

// A save that fails after Yes keeps the picture: the window stays, the
// session is not ended, New keeps it. A refused replacement followed by a
// cancelled Save As keeps it too.
TEST_F(ShellTest, FailedOrAbandonedSaveKeepsThePicture) {
    WriteCut("pic.cut", ztest::MakePicture(10, 2, 1));
    bool openAfterFailedSave = false, openAfterCancelledSaveAs = false;
    LONG endSession = -1, endSessionNo = -1;
    bool keptByNew = false, keptAfterEndSession = false;
    Run({[&] {
        LoadPicture("PIC.CUT");
        // A name whose directory does not exist cannot be written.
        lstrcpy(currentFileName, "NODIR\\PIC.CUT");
        // Every box takes an answer: Yes to each question, OK to each error.
        answers = {IDYES, IDOK, IDYES, IDOK, IDYES, IDOK};
        zt::CloseWindow(hwndMain);
        openAfterFailedSave = IsWindow(hwndMain);
        endSession = SendMessage(hwndMain, WM_QUERYENDSESSION, 0, 0);
        zt::ChooseMenuItem(hwndMain, IDM_NEW);
        keptByNew = hPicture != 0;
        lstrcpy(currentFileName, "PIC.CUT");
        answers = {IDYES, IDNO};
        actions = {Cancel()};
        zt::CloseWindow(hwndMain);
        openAfterCancelledSaveAs = IsWindow(hwndMain);
        answers = {IDNO};
        endSessionNo = SendMessage(hwndMain, WM_QUERYENDSESSION, 0, 0);
        keptAfterEndSession = hPicture != 0;
    }});
    EXPECT_TRUE(openAfterFailedSave);
    EXPECT_EQ(endSession, 0);
    EXPECT_TRUE(keptByNew);
    EXPECT_TRUE(openAfterCancelledSaveAs);
    EXPECT_EQ(endSessionNo, 1);
    EXPECT_TRUE(keptAfterEndSession);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
                              "Save NODIR\\PIC.CUT ?", "File Not Found", "Save NODIR\\PIC.CUT ?",
                              "File Not Found", "Save NODIR\\PIC.CUT ?", "File Not Found",
                              "Save PIC.CUT ?", "Replace Existing PIC.CUT ?", "Save PIC.CUT ?"}));
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].templateName, "FileSaveAs");
}

TEST_F(ShellTest, CloseWithoutAPictureAsksNothing) {
    bool open = true;
    int16_t result = Run({[&] {
        zt::CloseWindow(hwndMain);
        open = IsWindow(hwndMain);
    }});
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(open);
    EXPECT_TRUE(boxes.empty());
}

// ---- the rest ---------------------------------------------------------------

// The About box from the system menu: template 500, ended by its button;
// its last two lines name the maker.
TEST_F(ShellTest, AboutBox) {
    actions = {Accept()};
    bool stillUp = false;
    Run({[&] {
        EXPECT_TRUE(zt::ChooseSystemMenuItem(hwndMain, IDM_ABOUT));
        stillUp = IsWindow(hwndMain);
    }});
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].templateName, "#500");
    EXPECT_TRUE(stillUp);
    const DialogResource* about = nullptr;
    for (int i = 0; i < programResources.dialogCount; ++i)
        if (programResources.dialogs[i].id == IDD_ABOUT)
            about = &programResources.dialogs[i];
    ASSERT_NE(about, nullptr);
    ASSERT_EQ(about->count, 8);
    EXPECT_STREQ(about->items[5].text, "Copyright 1988");
    EXPECT_STREQ(about->items[6].text, "Tessaline Software");
}

// Without its accelerator table the first instance does not start: no
// window, no box, exit code 0.
TEST_F(ShellTest, FirstInstanceWithoutAcceleratorsEndsSilently) {
    static ResourceModule noAccelerators = programResources;
    noAccelerators.acceleratorCount = 0;
    instance = zplatform::RegisterModule(&noAccelerators);
    bool stepRan = false;
    int16_t result = Run({[&] { stepRan = true; }});
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(stepRan);
    EXPECT_EQ(hwndMain, 0);
    EXPECT_TRUE(boxes.empty());
}

// A WM_COMMAND from a control (its window in lParam) is no menu command.
TEST_F(ShellTest, CommandsFromControlsAreIgnored) {
    Run({[&] {
        SendMessage(hwndMain, WM_COMMAND, IDM_OPEN, MAKELONG(7, 0));
        SendMessage(hwndMain, WM_COMMAND, IDM_MODEC, MAKELONG(7, 0));
    }});
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(convMode, IDM_MODEA);
}

// A later instance copies the first one's texts and handles and loads its
// own title and default name; its boxes carry the same captions.
TEST_F(ShellTest, LaterInstance) {
    Run({[&] {}});
    std::strcpy(currentFileName, "OLD.CUT");
    std::strcpy(titleText, "changed");
    HANDLE hPrev =
        zt::CapturePreviousInstance(&programResources, {{className, sizeof className},
                                                        {aboutItemText, sizeof aboutItemText},
                                                        {filePattern, sizeof filePattern},
                                                        {defaultExt, sizeof defaultExt},
                                                        {&hWaitCursor, sizeof hWaitCursor},
                                                        {&hAccel, sizeof hAccel},
                                                        {memoryText, sizeof memoryText},
                                                        {errorCaption, sizeof errorCaption},
                                                        {warningCaption, sizeof warningCaption}});
    ASSERT_NE(hPrev, 0);
    HCURSOR cursor = hWaitCursor;
    HANDLE accel = hAccel;
    for (char* text : {className, aboutItemText, filePattern, defaultExt, memoryText, errorCaption,
                       warningCaption})
        text[0] = '\0';
    hWaitCursor = 0;
    hAccel = 0;
    instance = zplatform::RegisterModule(&programResources);
    ztest::WriteBytes("HERE.CUT", {1});
    std::string title, name;
    actions = {Type("missing"), Type("here")};
    answers = {IDNO};
    Run({[&] {
             title = Title();
             name = currentFileName;
             zt::ChooseMenuItem(hwndMain, IDM_OPEN);
             QImage image(4, 4, QImage::Format_RGB32);
             image.fill(qRgb(255, 255, 255));
             QGuiApplication::clipboard()->setImage(image);
             zt::PressKey(hwndMain, VK_INSERT);
         },
         [&] { DoCommand(IDM_SAVEAS); }},
        {}, hPrev);
    EXPECT_EQ(title, kTitle);
    EXPECT_EQ(name, "CUT.CUT");
    EXPECT_STREQ(className, "Cut");
    EXPECT_STREQ(filePattern, "*.CUT");
    EXPECT_EQ(hWaitCursor, cursor);
    EXPECT_EQ(hAccel, accel);
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].nameField, "*.CUT");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "File Not Found");
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[1].text, "Replace Existing HERE.CUT ?");
    EXPECT_EQ(boxes[1].caption, "Warning");
    EXPECT_EQ(picWidth, 4);  // Ins reached Paste through the copied accelerators
}

}  // namespace
