// The shared core routines as both programs use them: the file-name
// dialogs worked as a person would, the default extension, the window
// title, the error box and the clipboard utility's prompts.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "appstate.h"
#include "dialoganswers.h"
#include "filedlg.h"
#include "filedlgres.h"
#include "kernel/dosnames.h"
#include "messages.h"
#include "platform.h"
#include "prompts.h"
#include "testing.h"
#include "ztest.h"

namespace zt = zplatform::testing;

// The program state the core reads, as a program defines it.
HANDLE hInstance = 0;
HWND hwndMain = 0;
char className[CLASSNAME_SIZE] = "Cut";
char titleText[TITLE_SIZE];
// Shown for error 3020 in place of the string table's text. SetUp fills it with "Not Enough
// Memory" before each test, as a program does at start-up.
char memoryText[MESSAGE_SIZE];
LPCSTR errorBoxCaption = NULL;
// The name the prompts put in their text. It is a separate buffer from fileName, which takes the
// result of a file dialog, so a dialog's OK does not change what a prompt says.
char currentFileName[FILENAME_SIZE];
char warningCaption[CAPTION_SIZE] = "Warning";
char fileName[FILENAME_SIZE];
char filePattern[PATTERN_SIZE] = "*.CUT";
char defaultExt[EXT_SIZE] = ".CUT";
char targetPattern[PATTERN_SIZE] = "*.TIF";
char targetExt[EXT_SIZE] = ".TIF";
// Holds the buffers the dialogs work on: the name, the pattern and the default extension. It is
// global, so a test that binds other buffers has to put these back before the next test runs.
FileDialogBinding fileDialogBinding = {fileName, filePattern, defaultExt};

namespace {

// String 3020 differs from memoryText so that a test can tell which of the two was shown. The
// array's length is repeated by hand in kModule.
const StringResource kStrings[] = {
    {300, "Zendry Cut File Utility"},
    {1000, "FileOpen"},
    {1010, "FileWrite"},
    {1020, "FileSaveAs"},
    {3010, "File Not Found"},
    {3020, "this text is never loaded"},
    {6010, "Replace Existing %s ?"},
    {6020, "Save %s ?"},
    {6030, "Open %s Again ?"},
};

// The title has 47 characters. With the three of " - " it would reach 50, one more than the
// longest title the tests see accepted (49).
const StringResource kLongTitleStrings[] = {
    {300, "A program title of forty-seven characters, long"},
};

// The programs' own dialog templates.
const DialogItemResource kOpenItems[] = {FILEOPEN_ITEMS("Filename:", 3)};
const DialogItemResource kSaveItems[] = {NAMEENTRY_ITEMS("Save file as:", "Save")};
// The string table spells the save names "FileSaveAs" and "FileWrite", so matching them with these
// templates depends on a lookup that ignores case.
const DialogResource kDialogs[] = {
    FILEOPEN_DIALOG(kOpenItems),
    NAMEENTRY_DIALOG("FILESAVEAS", kSaveItems),
    NAMEENTRY_DIALOG("FILEWRITE", kSaveItems),
};

// The 9 and the 3 are the lengths of kStrings and kDialogs. An entry added to either array needs
// its count raised here too.
const ResourceModule kModule = {{"CORETEST", "core test", "no display\n", 2048, 8192, nullptr, 0},
                                kStrings,
                                9,
                                nullptr,
                                0,
                                nullptr,
                                0,
                                kDialogs,
                                3,
                                nullptr,
                                0};
const ResourceModule kLongTitleModule = {
    {"LONGTITLE", "core test", "no display\n", 2048, 8192, nullptr, 0},
    kLongTitleStrings,
    1,
    nullptr,
    0,
    nullptr,
    0,
    nullptr,
    0,
    nullptr,
    0};

// Leaves every message to the default procedure, which also keeps the caption text that SetTitle
// sets and Title() reads back.
LONG FAR PASCAL TestWndProc(HWND hwnd, WORD message, WORD wParam, LONG lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class CoreTest : public ztest::PlatformTest {
  protected:
    void SetUp() override {
        ztest::PlatformTest::SetUp();
        // Has to come before the class and the window, since both are created with this handle.
        hInstance = zplatform::RegisterModule(&kModule);
        WNDCLASS wc{};
        wc.lpfnWndProc = TestWndProc;
        wc.hInstance = hInstance;
        wc.lpszClassName = "CoreTest";
        RegisterClass(&wc);
        hwndMain = CreateWindow("CoreTest", "", WS_CAPTION | WS_SYSMENU, 0, 0, 200, 100, 0, 0,
                                hInstance, NULL);
        ASSERT_NE(hwndMain, 0);
        std::strcpy(memoryText, "Not Enough Memory");
        errorBoxCaption = "Error";
        lpfnErrorReport = NULL;
        // The lambda reads `answer` when a box comes up, not when it is installed, so a test can
        // change the reply between two prompts.
        zt::SetMessageBoxResponder([this](const zt::MessageBoxCall& call) -> int16_t {
            boxes.push_back(call);
            return answer;
        });
    }

    // Runs a dialog with `work` as the person in front of it.
    int16_t RunDialog(WORD commandId, FARPROC proc, std::function<void(HWND)> work) {
        // The work runs inside RunFileDialogBox, while the dialog is up, so it can capture the
        // test's locals by reference. Each test's work ends with an action that closes the dialog:
        // a button, Enter or a double-click on a file.
        zt::SetDialogResponder([work](HWND hDlg, const std::string&) { work(hDlg); });
        return RunFileDialogBox(commandId, proc);
    }
    std::string Title() {
        char text[80];
        GetWindowText(hwndMain, text, sizeof text);
        return text;
    }
    // The file gets a single byte, because the dialog tests need only its name in the listing. The
    // name is relative to the current directory.
    void Touch(const std::string& name) { std::ofstream(name).put('x'); }

    ztest::ScratchDir dir{"coretest"};
    std::vector<zt::MessageBoxCall> boxes;
    int16_t answer = IDOK;
};

bool OkEnabled(HWND hDlg) {
    return IsWindowEnabled(GetDlgItem(hDlg, IDOK));
}
// Compares the whole item with its case, so callers give names as the list shows them: upper case,
// directories as "[SUB]", drives as "[-C-]".
bool Contains(const std::vector<std::string>& items, const std::string& item) {
    for (const auto& i : items)
        if (i == item)
            return true;
    return false;
}

TEST(AddDefaultExtension, AddsOnlyWithoutADotAndWithinTheBuffer) {
    // A dot anywhere in the source counts, even in a directory name: "C:\\PICS.OLD\\PHOTO" gets no
    // extension. An empty source gives the extension alone.
    const char* cases[][3] = {
        {"PHOTO", ".CUT", "PHOTO.CUT"},
        {"PHOTO.", ".CUT", "PHOTO."},
        {"C:\\PICS.OLD\\PHOTO", ".CUT", "C:\\PICS.OLD\\PHOTO"},
        {"", ".TIF", ".TIF"},
    };
    for (const auto& c : cases) {
        char out[FILENAME_SIZE];
        AddDefaultExtension(out, c[0], c[1]);
        EXPECT_STREQ(out, c[2]) << c[0];
    }
    // The same buffer as source and destination.
    char same[FILENAME_SIZE] = "SUB";
    // The dialogs' callers may extend a name in place, so the copy has to work when source and
    // destination are the same memory.
    AddDefaultExtension(same, same, ".CUT");
    EXPECT_STREQ(same, "SUB.CUT");

    // 123 characters take the extension (127 in all); 124 keep their name
    // whole without it; a source longer than a name is cut at 127.
    char out[FILENAME_SIZE + 8];
    std::memset(out, '#', sizeof out);
    std::string n123(123, 'N'), n124(124, 'N'), n200(200, 'N');
    AddDefaultExtension(out, n123.c_str(), ".CUT");
    EXPECT_EQ(std::string(out), n123 + ".CUT");
    AddDefaultExtension(out, n124.c_str(), ".CUT");
    EXPECT_EQ(std::string(out), n124);
    // Filled again so that the '#' just past FILENAME_SIZE is fresh for the overlong source. A
    // write beyond the buffer would replace it.
    std::memset(out, '#', sizeof out);
    AddDefaultExtension(out, n200.c_str(), ".CUT");
    EXPECT_EQ(std::string(out), std::string(127, 'N'));
    EXPECT_EQ(out[FILENAME_SIZE], '#');
}

// The program title has 23 characters and " - " brings it to 26. A name of 23 letters makes 49 and
// is shown; one of 24 would make 50 and is left out whole, while the separator stays.
TEST_F(CoreTest, TitleShowsTheBareNameWhenItFits) {
    const char* cases[][2] = {
        {nullptr, "Zendry Cut File Utility"},
        {"C:\\PICS\\DOG.CUT", "Zendry Cut File Utility - DOG.CUT"},
        {"B:DOG.CUT", "Zendry Cut File Utility - DOG.CUT"},
        {"DOG.CUT", "Zendry Cut File Utility - DOG.CUT"},
        {"C:\\PICS\\", "Zendry Cut File Utility - "},
        {"C:\\X\\ABCDEFGHIJKLMNOPQRSTUVW", "Zendry Cut File Utility - ABCDEFGHIJKLMNOPQRSTUVW"},
        {"C:\\X\\ABCDEFGHIJKLMNOPQRSTUVWX", "Zendry Cut File Utility - "},
        {"C:\\A.B\\LONG\\", "Zendry Cut File Utility - "},
        // '/' separates directories as '\\' does: a name from a file manager.
        {"/HOME/ANNE/PICTURES/DOG.CUT", "Zendry Cut File Utility - DOG.CUT"},
        {"PICS/OLD\\DOG.CUT", "Zendry Cut File Utility - DOG.CUT"},
    };
    for (const auto& c : cases) {
        SetTitle(c[0]);
        EXPECT_EQ(Title(), c[1]) << (c[0] ? c[0] : "(none)");
        EXPECT_STREQ(titleText, c[1]);
    }
    // A 127-character bare name is left out whole.
    std::string longName(127, 'L');
    SetTitle(longName.c_str());
    EXPECT_EQ(Title(), "Zendry Cut File Utility - ");
}

TEST_F(CoreTest, TitleWithoutRoomForTheSeparator) {
    // SetTitle takes string 300 from the module in hInstance, so replacing the handle changes the
    // program title. The next SetUp registers kModule again.
    hInstance = zplatform::RegisterModule(&kLongTitleModule);
    SetTitle("A.CUT");
    EXPECT_EQ(Title(), "A program title of forty-seven characters, long");
}

TEST_F(CoreTest, ErrorBoxShowsTheTextByNumber) {
    ShowError(3010);
    ShowError(3020);  // the text loaded at start-up, not the string table's
    errorBoxCaption = NULL;
    ShowError(3010);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, "File Not Found");
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].style, 0x30);
    EXPECT_EQ(boxes[0].owner, hwndMain);
    EXPECT_EQ(boxes[1].text, "Not Enough Memory");
    EXPECT_EQ(boxes[2].caption, "CORETEST");  // the platform's default: the module's name
}

TEST_F(CoreTest, ErrorReportRoutineTakesThePlaceOfTheBox) {
    // Static because the report routine is a plain function pointer: its lambda can capture
    // nothing and reaches only static or global data. Being static it outlives the test, hence the
    // clear().
    static std::vector<std::pair<int16_t, std::string>> reports;
    reports.clear();
    lpfnErrorReport = [](int16_t code, LPCSTR text) { reports.emplace_back(code, text); };
    ShowError(3010);
    ShowError(3020);
    lpfnErrorReport = NULL;
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], std::make_pair(int16_t{3010}, std::string("File Not Found")));
    EXPECT_EQ(reports[1], std::make_pair(int16_t{3020}, std::string("Not Enough Memory")));
}

// AskSaveFile and AskOpenAgain hand back the button pressed. ConfirmReplace reduces it to 0 for No
// and 1 for the other answers tried here, Cancel included.
TEST_F(CoreTest, PromptsNameTheFullStoredName) {
    std::strcpy(currentFileName, "C:\\PICS\\DOG.CUT");
    answer = IDCANCEL;
    EXPECT_EQ(AskSaveFile(), IDCANCEL);
    answer = IDYES;
    EXPECT_EQ(AskOpenAgain(), IDYES);
    answer = IDNO;
    EXPECT_EQ(ConfirmReplace(), 0);
    answer = IDYES;
    EXPECT_EQ(ConfirmReplace(), 1);
    answer = IDCANCEL;
    EXPECT_EQ(ConfirmReplace(), 1);
    ASSERT_EQ(boxes.size(), 5u);
    EXPECT_EQ(boxes[0].text, "Save C:\\PICS\\DOG.CUT ?");
    EXPECT_EQ(boxes[0].caption, "Cut");
    EXPECT_EQ(boxes[0].style, 0x23);
    EXPECT_EQ(boxes[1].text, "Open C:\\PICS\\DOG.CUT Again ?");
    EXPECT_EQ(boxes[1].caption, "Cut");
    EXPECT_EQ(boxes[1].style, 0x24);
    EXPECT_EQ(boxes[2].text, "Replace Existing C:\\PICS\\DOG.CUT ?");
    EXPECT_EQ(boxes[2].caption, "Warning");
    EXPECT_EQ(boxes[2].style, 0x124);
    EXPECT_EQ(boxes[0].owner, hwndMain);
}

// A name that would make a prompt longer than 127 characters is shown with
// "..." in front of as much of its end as fits.
TEST_F(CoreTest, PromptShortensANameThatDoesNotFit) {
    // "Replace Existing " takes 17 characters and " ?" takes 2, so a name of 108 makes exactly 127
    // and is still shown whole.
    std::string fits = "C:\\" + std::string(105, 'F');  // 108 characters
    std::strcpy(currentFileName, fits.c_str());
    ConfirmReplace();
    std::string name = "C:\\" + std::string(100, 'D') + "\\" + std::string(23, 'E');  // 127
    std::strcpy(currentFileName, name.c_str());
    ConfirmReplace();
    AskSaveFile();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, "Replace Existing " + fits + " ?");
    EXPECT_EQ(boxes[1].text.size(), 127u);
    // Of the 127 characters, 17 + 2 go to the fixed text and 3 to the dots, which leaves the last
    // 105 of the name. "Save " is only 5 long, so there 117 remain.
    EXPECT_EQ(boxes[1].text, "Replace Existing ..." + name.substr(name.size() - 105) + " ?");
    EXPECT_EQ(boxes[2].text, "Save ..." + name.substr(name.size() - 117) + " ?");
    EXPECT_EQ(boxes[2].text.size(), 127u);
}

TEST_F(CoreTest, OpenDialogStartsWithThePatternAndTheListing) {
    Touch("photo.cut");
    Touch("other.pic");
    std::filesystem::create_directory("sub");
    std::strcpy(fileName, "C:\\KEEP.CUT");
    // Filled in by the work and checked afterwards, because the controls can be read only while
    // the dialog exists. Control 2000 is the name field, 2010 the directory shown and 2020 the
    // list.
    std::string field, path;
    std::vector<std::string> items;
    bool ok = false;
    int16_t result = RunDialog(1000, FILEOPEN, [&](HWND hDlg) {
        field = zt::ControlText(hDlg, 2000);
        path = zt::ControlText(hDlg, 2010);
        items = zt::ListItems(hDlg, 2020);
        ok = OkEnabled(hDlg);
        zt::ClickButton(hDlg, IDCANCEL);
    });
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(fileName, "C:\\KEEP.CUT");  // Cancel leaves the name
    // The field starts with the pattern, not with the name kept in fileName, and as it is not
    // empty OK is enabled from the start.
    EXPECT_EQ(field, "*.CUT");
    EXPECT_TRUE(ok);
    EXPECT_TRUE(Contains(items, "PHOTO.CUT"));
    EXPECT_FALSE(Contains(items, "OTHER.PIC"));
    EXPECT_TRUE(Contains(items, "[SUB]"));
    EXPECT_TRUE(Contains(items, "[-C-]"));
    EXPECT_TRUE(ztest::ShowsDirectory(path, zplatform::DosCurrentDirectory()));
}

TEST_F(CoreTest, OpenDialogOkFollowsTheText) {
    Touch("photo.cut");
    Touch("other.pic");
    std::vector<std::string> afterPattern;
    std::string fieldAfterPattern;
    // Both start as the opposite of what is expected, so the test fails if the work never runs.
    bool okWhenEmpty = true, stillOpen = false;
    int16_t result = RunDialog(1000, FILEOPEN, [&](HWND hDlg) {
        zt::TypeText(hDlg, 2000, "");
        okWhenEmpty = OkEnabled(hDlg);
        zt::PressEnter(hDlg);  // does nothing while OK is disabled
        // OK on a name with a wildcard lists the matching files and keeps the dialog open. Only a
        // plain name, as typed next, ends it.
        zt::TypeText(hDlg, 2000, "*.PIC");
        zt::ClickButton(hDlg, IDOK);
        afterPattern = zt::ListItems(hDlg, 2020);
        fieldAfterPattern = zt::ControlText(hDlg, 2000);
        stillOpen = IsWindow(hDlg);
        zt::TypeText(hDlg, 2000, "photo");
        zt::ClickButton(hDlg, IDOK);
    });
    EXPECT_FALSE(okWhenEmpty);
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(Contains(afterPattern, "OTHER.PIC"));
    EXPECT_FALSE(Contains(afterPattern, "PHOTO.CUT"));
    EXPECT_EQ(fieldAfterPattern, "*.PIC");
    EXPECT_EQ(result, 1);
    EXPECT_STREQ(fileName, "PHOTO.CUT");

    result = RunDialog(1000, FILEOPEN, [&](HWND hDlg) {
        // The test makes no such file, yet OK accepts the name: the dialog returns what was typed,
        // in upper case. The dot in the directory keeps the default extension away.
        zt::TypeText(hDlg, 2000, "c:\\pics.old\\photo");
        zt::ClickButton(hDlg, IDOK);
    });
    EXPECT_EQ(result, 1);
    EXPECT_STREQ(fileName, "C:\\PICS.OLD\\PHOTO");
}

TEST_F(CoreTest, OpenDialogBrowsesWithTheList) {
    Touch("photo.cut");
    std::filesystem::create_directory("sub");
    Touch("sub/inner.cut");
    std::string onFile, onDir, onDrive, afterEnter;
    std::vector<std::string> inSub;
    int16_t result = RunDialog(1000, FILEOPEN, [&](HWND hDlg) {
        // Selecting only changes the name field: a file gives its name, a directory or a drive is
        // put in front of the pattern. A double-click acts on the item, entering a directory or
        // accepting a file as OK would.
        zt::SelectListItem(hDlg, 2020, "PHOTO.CUT");
        onFile = zt::ControlText(hDlg, 2000);
        zt::SelectListItem(hDlg, 2020, "[SUB]");
        onDir = zt::ControlText(hDlg, 2000);
        zt::SelectListItem(hDlg, 2020, "[-C-]");
        onDrive = zt::ControlText(hDlg, 2000);
        zt::DoubleClickListItem(hDlg, 2020, "[SUB]");
        afterEnter = zt::ControlText(hDlg, 2000);
        inSub = zt::ListItems(hDlg, 2020);
        zt::DoubleClickListItem(hDlg, 2020, "INNER.CUT");
    });
    EXPECT_EQ(onFile, "PHOTO.CUT");
    EXPECT_EQ(onDir, "SUB\\*.CUT");
    EXPECT_EQ(onDrive, "C:*.CUT");
    EXPECT_EQ(afterEnter, "*.CUT");
    EXPECT_TRUE(Contains(inSub, "INNER.CUT"));
    EXPECT_EQ(result, 1);
    // The name comes back without its directory, so it finds the file only because the dialog
    // leaves "sub" current.
    EXPECT_STREQ(fileName, "INNER.CUT");
    // The directory entered stays current after the dialog.
    EXPECT_EQ(std::filesystem::current_path().filename(), "sub");
}

TEST_F(CoreTest, NameEntryDialogs) {
    // Emptied because an earlier test may have left a name here. The name-entry dialog starts with
    // this text, and an empty field keeps OK disabled.
    fileName[0] = '\0';
    bool okAtStart = true;
    int16_t result = RunDialog(1020, FILESAVEAS, [&](HWND hDlg) {
        okAtStart = OkEnabled(hDlg);
        zt::ClickButton(hDlg, IDOK);  // disabled: nothing
        zt::TypeText(hDlg, 2000, "c:\\pics\\new.pic");
        zt::ClickButton(hDlg, IDOK);
    });
    EXPECT_FALSE(okAtStart);
    EXPECT_EQ(result, 1);
    EXPECT_STREQ(fileName, "C:\\PICS\\NEW.PIC");

    std::filesystem::create_directory("sub");
    std::string shown;
    result = RunDialog(1020, FILESAVEAS, [&](HWND hDlg) {
        shown = zt::ControlText(hDlg, 2000);
        okAtStart = OkEnabled(hDlg);
        zt::TypeText(hDlg, 2000, "sub");  // a directory is taken as a name
        zt::ClickButton(hDlg, IDOK);
    });
    EXPECT_EQ(shown, "C:\\PICS\\NEW.PIC");
    EXPECT_TRUE(okAtStart);
    EXPECT_STREQ(fileName, "SUB.CUT");

    result = RunDialog(1020, FILESAVEAS, [&](HWND hDlg) {
        zt::TypeText(hDlg, 2000, "other");
        zt::ClickButton(hDlg, IDCANCEL);
    });
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(fileName, "SUB.CUT");

    // The same dialog code now adds ".TIF", since it takes the extension from the binding and not
    // from defaultExt.
    fileDialogBinding = {fileName, targetPattern, targetExt};
    result = RunDialog(1010, FILEWRITE, [&](HWND hDlg) {
        zt::TypeText(hDlg, 2000, "photo");
        zt::PressEnter(hDlg);
    });
    // Put back before the checks, so the global is right for later tests whatever they find.
    fileDialogBinding = {fileName, filePattern, defaultExt};
    EXPECT_EQ(result, 1);
    EXPECT_STREQ(fileName, "PHOTO.TIF");
}

TEST_F(CoreTest, MissingTemplateGivesTheDialogFailureUnchanged) {
    // String 3010 is an error text that names no template in kDialogs. The -1 stays distinct from
    // the 0 that Cancel gives, so a caller can tell the two apart.
    EXPECT_EQ(RunFileDialogBox(3010, FILEOPEN), -1);
}

}  // namespace
