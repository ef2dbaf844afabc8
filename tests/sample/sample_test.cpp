// The sample program driven through the platform: start-up and the message
// loop, its menu, accelerators and system menu item, its paint, the
// clipboard both ways, its message box and its file-list dialog.
#include <unistd.h>

#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "sampletest.h"

using namespace sampletest;
namespace zt = zplatform::testing;

namespace {

std::string Upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return s;
}

const zt::MenuItemState* FindItem(const std::vector<zt::MenuItemState>& items, WORD id) {
    for (const auto& i : items)
        if (!i.separator && !i.popup && i.id == id)
            return &i;
    return nullptr;
}

std::vector<BYTE> PastedBits() {
    std::vector<BYTE> bits;
    if (hPasted == 0)
        return bits;
    LPSTR p = GlobalLock(hPasted);
    if (p == nullptr)
        return bits;
    bits.assign(reinterpret_cast<BYTE*>(p), reinterpret_cast<BYTE*>(p) + pastedCount);
    GlobalUnlock(hPasted);
    return bits;
}

// The bitmap the sample pasted is width x height in the emulated display's
// format.
void ExpectPastedInDisplayFormat(const DisplayInfo& display, int width, int height) {
    EXPECT_EQ(pastedInfo.bmWidth, width);
    EXPECT_EQ(pastedInfo.bmHeight, height);
    EXPECT_EQ(pastedInfo.bmPlanes, display.planes);
    EXPECT_EQ(pastedInfo.bmBitsPixel, display.bitsPixel);
    EXPECT_EQ(pastedInfo.bmWidthBytes, RowBytes(width, display.bitsPixel));
}

// A step that chooses Paste and keeps the bits of the bitmap it pasted.
Step PasteInto(std::vector<BYTE>* pasted) {
    return [pasted] {
        EXPECT_TRUE(zt::ChooseMenuItem(hwndMain, IDM_PASTE));
        *pasted = PastedBits();
        return true;
    };
}

}  // namespace

// Start-up makes the window with the class menu, appends the item to the
// system menu, paints, and the loop ends with the quit message's code.
TEST_F(SampleTest, StartsWithMenusAndQuitsThroughTheLoop) {
    std::vector<zt::MenuItemState> menu, edit, system;
    std::string title;
    int16_t result = RunSample({[&] {
        HMENU bar = GetMenu(hwndMain);
        menu = zt::MenuItems(bar);
        edit = zt::MenuItems(GetSubMenu(bar, 0));
        system = zt::MenuItems(GetSystemMenu(hwndMain, FALSE));
        char buf[64];
        GetWindowText(hwndMain, buf, sizeof buf);
        title = buf;
        return true;
    }});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(title, "Zendry Sample Program");
    // The icon is found by its name in any case; a missing one is not.
    EXPECT_NE(LoadIcon(instance, "SAMPLE"), 0);
    EXPECT_EQ(LoadIcon(instance, "NoSuchIcon"), 0);

    ASSERT_EQ(menu.size(), 1u);
    EXPECT_TRUE(menu[0].popup);
    EXPECT_EQ(menu[0].text, "Edit");
    ASSERT_EQ(edit.size(), 4u);
    EXPECT_EQ(edit[0].id, IDM_COPY);
    EXPECT_EQ(edit[0].text, "Copy\tF2");
    EXPECT_EQ(edit[1].id, IDM_PASTE);
    EXPECT_EQ(edit[1].text, "Paste\tIns");
    EXPECT_EQ(edit[2].id, IDM_DIALOG);
    EXPECT_EQ(edit[3].id, IDM_MESSAGE);

    // Close first, then what the program appended: a separator and Mark.
    ASSERT_GE(system.size(), 3u);
    EXPECT_NE(FindItem(system, SC_CLOSE), nullptr);
    EXPECT_TRUE(system[system.size() - 2].separator);
    EXPECT_EQ(system.back().id, IDM_MARK);
    EXPECT_EQ(system.back().text, "Mark");

    std::vector<std::string> log = LogLines(logPath);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "start " + std::to_string(display.planes) + " " +
                               std::to_string(display.bitsPixel) + " " +
                               std::to_string(display.colors));
    EXPECT_TRUE(HasLine(log, "paint"));
    EXPECT_EQ(log.back(), "quit");
    EXPECT_FALSE(IsWindow(hwndMain));
}

// The display the program reads is the one ZENDRY_DISPLAY chose.
TEST_F(SampleTest, ReadsTheEmulatedDisplay) {
    RunSample({});
    EXPECT_EQ(devicePlanes, display.planes);
    EXPECT_EQ(deviceBitsPixel, display.bitsPixel);
    EXPECT_EQ(deviceColors, display.colors);
    EXPECT_GT(textHeight, 0);
}

// The paint draws the status lines where TextOut was told, the rule across
// the window and the pattern bitmap at its place in the palette's colours.
TEST_F(SampleTest, PaintDrawsTextRuleAndPattern) {
    QImage image;
    std::vector<zt::TextDrawn> texts;
    RunSample({[&] {
        image = zt::WindowImage(hwndMain)->copy();
        texts = zt::TextsDrawn(hwndMain);
        return true;
    }});
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(ShowsPattern(image, PICTURE_X, PICTURE_Y, display));

    // Around the pattern: the window's background.
    QRgb background = image.pixel(image.width() - 2, image.height() - 2);
    EXPECT_EQ(image.pixel(PICTURE_X - 1, PICTURE_Y + 5), background);
    EXPECT_EQ(image.pixel(PICTURE_X + PATTERN_WIDTH, PICTURE_Y + 5), background);
    EXPECT_EQ(image.pixel(PICTURE_X + 5, PICTURE_Y + PATTERN_HEIGHT), background);
    // Nothing pasted yet: nothing at the pasted picture's place.
    EXPECT_EQ(image.pixel(PASTE_X + 3, PICTURE_Y + 3), background);

    // The rule: a line across the width at RULE_Y, background just above.
    int ruled = 0;
    for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, RULE_Y) != background)
            ++ruled;
    EXPECT_GE(ruled, image.width() - 1);
    EXPECT_EQ(image.pixel(image.width() / 2, RULE_Y - 3), background);

    ASSERT_GE(texts.size(), 3u);
    size_t n = texts.size();
    EXPECT_EQ(texts[n - 3].x, TEXT_X);
    EXPECT_EQ(texts[n - 3].y, TEXT_Y);
    EXPECT_EQ(texts[n - 3].text, "Last command: 0.");
    EXPECT_EQ(texts[n - 2].y, TEXT_Y + textHeight);
    EXPECT_EQ(texts[n - 2].text, "Nothing pasted.");
    EXPECT_EQ(texts[n - 1].y, TEXT_Y + 2 * textHeight);
    EXPECT_EQ(texts[n - 1].text, "Marks: 0. Dialog: 0. Answer: 0.");

    // The text left ink in the image between its line and the next.
    bool inked = false;
    for (int y = TEXT_Y; y < TEXT_Y + textHeight && !inked; ++y)
        for (int x = TEXT_X; x < TEXT_X + 60; ++x)
            if (image.pixel(x, y) != background)
                inked = true;
    EXPECT_TRUE(inked);
}

// The menu item, its accelerator and the system menu item each reach the
// window procedure; a missing item is refused.
TEST_F(SampleTest, MenuAcceleratorAndSystemMenuReachTheProgram) {
    int16_t copiesByMenu = -1, copiesByKey = -1;
    RunSample({
        [&] {
            EXPECT_TRUE(zt::ChooseMenuItem(hwndMain, IDM_COPY));
            copiesByMenu = copyResult;
            EXPECT_EQ(lastCommand, IDM_COPY);
            EXPECT_FALSE(zt::ChooseMenuItem(hwndMain, 4242));
            lastCommand = 0;
            copyResult = -1;
            zt::PressKey(hwndMain, VK_F2);
            return true;
        },
        [&] {
            if (lastCommand != IDM_COPY)
                return false;
            copiesByKey = copyResult;
            zt::PressKey(hwndMain, VK_INSERT);
            return true;
        },
        [&] {
            if (lastCommand != IDM_PASTE)
                return false;
            EXPECT_TRUE(zt::ChooseSystemMenuItem(hwndMain, IDM_MARK));
            EXPECT_EQ(markCount, 1);
            // A key that no table names is no command.
            lastCommand = 0;
            zt::PressKey(hwndMain, VK_F7);
            return true;
        },
        [&] {
            zt::PumpMessages();
            EXPECT_EQ(lastCommand, 0);
            return true;
        },
    });
    EXPECT_EQ(copiesByMenu, 1);
    EXPECT_EQ(copiesByKey, 1);
    EXPECT_EQ(pasteResult, 1);
    EXPECT_EQ(markCount, 1);
    std::vector<std::string> log = LogLines(logPath);
    EXPECT_TRUE(HasLine(log, "initmenu"));
    EXPECT_TRUE(HasLine(log, "command 1040"));
    EXPECT_TRUE(HasLine(log, "command 1030"));
    EXPECT_TRUE(HasLine(log, "syscommand 200"));
    EXPECT_EQ(std::count(log.begin(), log.end(), "copy done"), 2);
}

// The system menu's Close reaches DefWindowProc, which closes the window.
TEST_F(SampleTest, SystemMenuCloseEndsTheProgram) {
    bool stillThere = true;
    int16_t result = RunSample({[&] {
        // Close destroys the window at once; the quit message is left for
        // the program's own loop.
        EXPECT_TRUE(zt::ChooseSystemMenuItem(hwndMain, SC_CLOSE));
        stillThere = IsWindow(hwndMain);
        return true;
    }});
    EXPECT_FALSE(stillThere);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(markCount, 0);
}

// A copy puts exactly the pattern's pixels on the clipboard in the
// palette's colours; pasting it back gives the copied bits and format.
TEST_F(SampleTest, CopyThenPasteKeepsEveryBit) {
    QImage onClipboard, painted;
    std::vector<BYTE> pasted;
    RunSample({[&] {
        EXPECT_TRUE(zt::ChooseMenuItem(hwndMain, IDM_COPY));
        onClipboard = ClipboardImage();
        EXPECT_TRUE(zt::ChooseMenuItem(hwndMain, IDM_PASTE));
        pasted = PastedBits();
        zt::PumpMessages();
        painted = zt::WindowImage(hwndMain)->copy();
        return true;
    }});
    EXPECT_EQ(copyResult, 1);
    ASSERT_FALSE(onClipboard.isNull());
    EXPECT_EQ(onClipboard.width(), PATTERN_WIDTH);
    EXPECT_EQ(onClipboard.height(), PATTERN_HEIGHT);
    EXPECT_TRUE(ShowsPattern(onClipboard, 0, 0, display));

    EXPECT_EQ(pasteResult, 1);
    ExpectPastedInDisplayFormat(display, PATTERN_WIDTH, PATTERN_HEIGHT);
    EXPECT_EQ(pasted, PatternBits(display));
    // The pasted picture is painted beside the pattern.
    EXPECT_TRUE(ShowsPattern(painted, PASTE_X, PICTURE_Y, display));
    EXPECT_TRUE(boxes.empty());
}

// A picture another program put on the clipboard is pasted as a bitmap of
// the emulated display's format: luminance threshold on a one-bit display,
// the nearest palette colour on sixteen colours, the grey level on 256.
TEST_F(SampleTest, ForeignPictureIsPastedInTheDisplayFormat) {
    ForeignPicture foreign = MakeForeignPicture(display);
    const int width = foreign.image.width(), height = foreign.image.height();
    SetClipboardImage(foreign.image);

    std::vector<BYTE> pasted;
    RunSample({PasteInto(&pasted)});
    ASSERT_EQ(pasteResult, 1);
    ExpectPastedInDisplayFormat(display, width, height);
    EXPECT_EQ(pasted, PackIndices(foreign.indices, display.planes, display.bitsPixel));
}

// Worked bytes for a one-bit picture: 17 x 2, so each row's three bytes
// are padded to four.
TEST_F(SampleTest, MonochromePasteHasWorkedBytes) {
    if (display.colors != 2)
        GTEST_SKIP() << "one-bit display only";
    QImage picture(17, 2, QImage::Format_RGB32);
    picture.fill(qRgb(0, 0, 0));
    // Row 0: white at 0, 2, 9 and 16. Row 1: white at 7 and 8.
    for (int x : {0, 2, 9, 16})
        picture.setPixel(x, 0, qRgb(255, 255, 255));
    for (int x : {7, 8})
        picture.setPixel(x, 1, qRgb(255, 255, 255));
    SetClipboardImage(picture);
    std::vector<BYTE> pasted;
    RunSample({PasteInto(&pasted)});
    ASSERT_EQ(pasteResult, 1);
    std::vector<BYTE> want = {0xA0, 0x40, 0x80, 0x00, 0x01, 0x80, 0x00, 0x00};
    EXPECT_EQ(pasted, want);
}

// The message box: its text, caption and style; the answer comes back and
// the menu's check mark follows it at the next opening of the menu.
TEST_F(SampleTest, MessageBoxAnswerReachesTheProgram) {
    answers = {IDYES, IDCANCEL};
    bool checkedAfterYes = false, checkedAfterCancel = true;
    RunSample({[&] {
        EXPECT_TRUE(zt::ChooseMenuItem(hwndMain, IDM_MESSAGE));
        EXPECT_EQ(messageResult, IDYES);
        SendMessage(hwndMain, WM_INITMENU, GetMenu(hwndMain), 0);
        std::vector<zt::MenuItemState> items = zt::MenuItems(GetSubMenu(GetMenu(hwndMain), 0));
        const zt::MenuItemState* item = FindItem(items, IDM_MESSAGE);
        checkedAfterYes = item && item->checked;
        EXPECT_TRUE(zt::ChooseMenuItem(hwndMain, IDM_MESSAGE));
        SendMessage(hwndMain, WM_INITMENU, GetMenu(hwndMain), 0);
        items = zt::MenuItems(GetSubMenu(GetMenu(hwndMain), 0));
        item = FindItem(items, IDM_MESSAGE);
        checkedAfterCancel = item && item->checked;
        return true;
    }});
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Keep the sample running?");
    EXPECT_EQ(boxes[0].caption, "Sample");
    EXPECT_EQ(boxes[0].owner, hwndMain);
    EXPECT_EQ(boxes[0].style, MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
    EXPECT_TRUE(checkedAfterYes);
    EXPECT_FALSE(checkedAfterCancel);
    EXPECT_EQ(messageResult, IDCANCEL);
    std::vector<std::string> log = LogLines(logPath);
    EXPECT_TRUE(HasLine(log, "message 6"));
    EXPECT_TRUE(HasLine(log, "message 2"));
}

// The file-list dialog over a real directory: the list is filled by
// DlgDirList in sorted order, the static shows the directory, a directory
// is entered by a double-click, a file is chosen by a click, OK is greyed
// while the name is empty, and OK hands back the name.
class SampleDialogTest : public SampleTest {
  protected:
    void SetUp() override {
        SampleTest::SetUp();
        namespace fs = std::filesystem;
        fs::create_directory(tempDir + "/pics");
        for (const char* f : {"alpha.smp", "Beta.SMP", "gamma.txt", "pics/inner.smp"})
            std::ofstream(tempDir + "/" + f) << "x";
        ASSERT_EQ(chdir(tempDir.c_str()), 0);
    }
    void TearDown() override {
        if (chdir("/") != 0)
            ADD_FAILURE() << "cannot leave the test directory";
        SampleTest::TearDown();
    }
};

TEST_F(SampleDialogTest, ListsEntersAndChooses) {
    std::vector<std::string> first, inner;
    std::string firstPath, innerPath, nameAfterSelect, nameAtStart;
    bool okWhenEmpty = true, okWithName = false, stillOpenAfterGreyOk = false;
    std::string templateSeen;
    zt::SetDialogResponder([&](HWND hDlg, const std::string& name) {
        templateSeen = name;
        first = zt::ListItems(hDlg, IDC_FILES);
        firstPath = zt::ControlText(hDlg, IDC_PATH);
        nameAtStart = zt::ControlText(hDlg, IDC_NAME);

        zt::TypeText(hDlg, IDC_NAME, "");
        okWhenEmpty = IsWindowEnabled(GetDlgItem(hDlg, IDOK));
        zt::ClickButton(hDlg, IDOK);  // greyed: nothing happens
        stillOpenAfterGreyOk = IsWindow(hDlg);
        zt::TypeText(hDlg, IDC_NAME, "x.smp");
        okWithName = IsWindowEnabled(GetDlgItem(hDlg, IDOK));

        std::string pics;
        for (const std::string& item : first)
            if (Upper(item) == "[PICS]")
                pics = item;
        EXPECT_TRUE(zt::DoubleClickListItem(hDlg, IDC_FILES, pics.c_str()));
        inner = zt::ListItems(hDlg, IDC_FILES);
        innerPath = zt::ControlText(hDlg, IDC_PATH);
        std::string innerFile;
        for (const std::string& item : inner)
            if (Upper(item) == "INNER.SMP")
                innerFile = item;
        EXPECT_TRUE(zt::SelectListItem(hDlg, IDC_FILES, innerFile.c_str()));
        nameAfterSelect = zt::ControlText(hDlg, IDC_NAME);
        zt::ClickButton(hDlg, IDOK);
    });
    RunSample({[&] {
        EXPECT_TRUE(zt::ChooseMenuItem(hwndMain, IDM_DIALOG));
        return true;
    }});
    EXPECT_EQ(templateSeen, "SampleDlg");
    EXPECT_EQ(nameAtStart, "*.SMP");

    std::vector<std::string> upper;
    for (const std::string& s : first)
        upper.push_back(Upper(s));
    EXPECT_NE(std::find(upper.begin(), upper.end(), "ALPHA.SMP"), upper.end());
    EXPECT_NE(std::find(upper.begin(), upper.end(), "BETA.SMP"), upper.end());
    EXPECT_NE(std::find(upper.begin(), upper.end(), "[PICS]"), upper.end());
    EXPECT_NE(std::find(upper.begin(), upper.end(), "[..]"), upper.end());
    EXPECT_NE(std::find(upper.begin(), upper.end(), "[-C-]"), upper.end());
    EXPECT_EQ(std::find(upper.begin(), upper.end(), "GAMMA.TXT"), upper.end());
    for (size_t i = 1; i < first.size(); ++i)
        EXPECT_LE(lstrcmpi(first[i - 1].c_str(), first[i].c_str()), 0)
            << first[i - 1] << " before " << first[i];

    std::string base = Upper(std::filesystem::path(tempDir).filename().string());
    EXPECT_NE(Upper(firstPath).find(base), std::string::npos) << firstPath;
    EXPECT_NE(Upper(innerPath).find("PICS"), std::string::npos) << innerPath;

    EXPECT_FALSE(okWhenEmpty);
    EXPECT_TRUE(stillOpenAfterGreyOk);
    EXPECT_TRUE(okWithName);
    std::vector<std::string> innerUpper;
    for (const std::string& s : inner)
        innerUpper.push_back(Upper(s));
    EXPECT_NE(std::find(innerUpper.begin(), innerUpper.end(), "INNER.SMP"), innerUpper.end());
    EXPECT_EQ(std::find(innerUpper.begin(), innerUpper.end(), "ALPHA.SMP"), innerUpper.end());
    EXPECT_EQ(Upper(nameAfterSelect), "INNER.SMP");

    EXPECT_EQ(dialogResult, IDOK);
    EXPECT_EQ(Upper(dialogName), "INNER.SMP");
    EXPECT_TRUE(HasLine(LogLines(logPath), "dialog 1 " + std::string(dialogName)));
}

// Enter takes the default button, Escape cancels; a responder that leaves
// the dialog open gets it cancelled.
TEST_F(SampleDialogTest, EnterEscapeAndAbandonedDialog) {
    std::vector<int16_t> results;
    int run = 0;
    zt::SetDialogResponder([&](HWND hDlg, const std::string&) {
        ++run;
        if (run == 1) {
            zt::TypeText(hDlg, IDC_NAME, "typed.smp");
            zt::PressEnter(hDlg);
        } else if (run == 2) {
            zt::PressEscape(hDlg);
        }
        // run 3: left open
    });
    RunSample({[&] {
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(zt::ChooseMenuItem(hwndMain, IDM_DIALOG));
            results.push_back(dialogResult);
        }
        return true;
    }});
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0], IDOK);
    EXPECT_EQ(results[1], IDCANCEL);
    EXPECT_EQ(results[2], IDCANCEL);
    EXPECT_EQ(std::string(dialogName), "typed.smp");
}

// A paint during a modal dialog: the window repaints while the dialog is up.
TEST_F(SampleDialogTest, WindowPaintsWhileDialogIsOpen) {
    bool painted = false;
    zt::SetDialogResponder([&](HWND hDlg, const std::string&) {
        zt::ClearTextsDrawn(hwndMain);
        InvalidateRect(hwndMain, nullptr, TRUE);
        zt::PumpMessages();
        painted = !zt::TextsDrawn(hwndMain).empty();
        zt::ClickButton(hDlg, IDCANCEL);
    });
    RunSample({[&] {
        EXPECT_TRUE(zt::ChooseMenuItem(hwndMain, IDM_DIALOG));
        return true;
    }});
    EXPECT_TRUE(painted);
    EXPECT_EQ(dialogResult, IDCANCEL);
}
