// The programs at home on a desktop, in a real X server with real key
// events: the menus from the keyboard (Alt, F10, the arrows, Alt+Space), a
// file named in UTF-8 listed, opened and converted to its UTF-8 name, the
// directory line inside its rectangle, the status blank after a failure,
// and, under a window manager (openbox), a message box that is a dialog of
// its owner and follows it when it is minimised and restored.
//
// Skipped only when DISPLAY is unset; with a display every fault fails.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "cutfiles.h"
#include "xdriver.h"

namespace {

constexpr int kStartMs = 30000;  // the first start of a Qt program can be slow
constexpr int kEventMs = 15000;  // one event reaching the program

const char kTiffTitle[] = "Zendry TIFF File Utility";
const char kCutTitle[] = "Zendry Cut File Utility";
// Ünïcode.cut as the file system names it, and the names the programs make
// of it (upper-cased), in UTF-8.
const char kUnicodeName[] =
    "\xC3\x9Cn\xC3\xAF"
    "code.cut";
const char kUnicodeShown[] =
    "\xC3\x9CN\xC3\x8F"
    "CODE.CUT";
const char kUnicodeTarget[] =
    "\xC3\x9CN\xC3\x8F"
    "CODE.TIF";

// A small CUT file.
std::string SmallCut() {
    const std::vector<uint8_t> bytes = ztest::MakeCut(40, 12, ztest::MakePicture(40, 12, 3));
    return std::string(bytes.begin(), bytes.end());
}

class DesktopE2E : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!xdriver::HaveDisplay())
            GTEST_SKIP() << "DISPLAY is not set: no X server to drive";
        for (const char* tool : {"xdotool", "import", "xprop"})
            ASSERT_TRUE(xdriver::HaveTool(tool)) << tool << " is needed for the end-to-end tests";
        dir = xdriver::MakeTempDir("zdesk-e2e");
        ASSERT_FALSE(dir.empty());
    }

    void TearDown() override {
        if (program)
            program->Stop();
        wm.reset();
        if (!HasFailure() && !dir.empty())
            xdriver::RemoveTree(dir);
        else if (!dir.empty())
            std::fprintf(stderr, "files kept in %s\n", dir.c_str());
    }

    // Starts a program in `where` (the test's directory by default) and
    // waits for its main window.
    void Start(const char* exe, const char* title, const std::vector<std::string>& args = {},
               std::string where = "") {
        if (where.empty())
            where = dir;
        std::vector<std::string> argv = {"sh", "-c", "cd \"$0\" && exec \"$@\"", where, exe};
        argv.insert(argv.end(), args.begin(), args.end());
        program = std::make_unique<xdriver::Process>(
            argv, std::vector<std::string>{"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "ZENDRY_DISPLAY"},
            dir + "/stdout.txt", dir + "/stderr.txt");
        ASSERT_TRUE(program->started());
        window = xdriver::WaitForWindow(program->pid(), title, kStartMs);
        ASSERT_FALSE(window.empty()) << "no window titled \"" << title << "\" appeared\n"
                                     << xdriver::ReadFile(dir + "/stderr.txt");
        ASSERT_TRUE(xdriver::WaitUntil([&] { return MenuBarHeight() > 4; }, kEventMs));
    }

    QImage Shot(const std::string& id) {
        QImage image;
        xdriver::Screenshot(id, &image);
        return image;
    }

    int MenuBarHeight() { return xdriver::MenuBarHeight(Shot(window)); }

    std::vector<std::string> Windows() { return xdriver::WaitForWindows(program->pid(), 1, 0); }
    std::vector<std::string> Others() {
        std::vector<std::string> others = Windows();
        others.erase(std::remove(others.begin(), others.end(), window), others.end());
        return others;
    }
    std::string NewWindow(const std::vector<std::string>& before, const std::string& title = "") {
        return xdriver::WaitForNewWindow(program->pid(), before, kEventMs, title);
    }

    // Waits until exactly one menu is open, showing `rows` items.
    bool MenuOpenWithRows(size_t rows) {
        return xdriver::WaitUntil(
            [&] {
                std::vector<std::string> others = Others();
                QImage image;
                return others.size() == 1 && xdriver::Screenshot(others[0], &image) &&
                       xdriver::MenuTextRows(image).size() == rows;
            },
            kEventMs);
    }
    bool NoMenuOpen() {
        return xdriver::WaitUntil([&] { return Others().empty(); }, kEventMs);
    }
    bool Press(const std::string& keysym) { return xdriver::Key(window, keysym); }
    // Keys for whatever window has the keyboard now (an open menu holds it).
    bool PressHere(const std::string& keysym) {
        return xdriver::Run({"xdotool", "key", "--clearmodifiers", keysym}, 5000).status == 0;
    }

    // The rows of ink in the client area's top band, where the status lines
    // are drawn.
    size_t StatusInkRows() {
        QImage shot = Shot(window);
        const int top = MenuBarHeight() + 1;
        if (shot.isNull() || top <= 1)
            return 0;
        QImage band = shot.copy(0, top, shot.width(), 40);
        return xdriver::InkRows(band, 0, band.width() - 1, xdriver::CommonColor(shot, top), 1)
            .size();
    }

    // Convert... from the keyboard: F10 opens File, Enter chooses Convert....
    std::string OpenConvertDialog() {
        std::vector<std::string> before = Windows();
        if (!Press("F10") || !MenuOpenWithRows(1) || !PressHere("Return"))
            return "";
        return NewWindow(before);
    }

    // Convert... with `name` typed into the open dialog: the write dialog
    // that follows (empty when a step failed); *open is the open dialog.
    std::string OpenWriteDialog(const char* name, std::string* open) {
        *open = OpenConvertDialog();
        if (open->empty() || !xdriver::Key(*open, "ctrl+a") || !xdriver::TypeText(*open, name) ||
            !xdriver::Key(*open, "Return"))
            return "";
        return NewWindow({window, *open});
    }

    std::string dir, window;
    std::unique_ptr<xdriver::WindowManager> wm;
    std::unique_ptr<xdriver::Process> program;
};

// Alt and F10 open the menu bar; Left and Right go from menu to menu (the
// control menu, Close and About..., left of File), Escape closes, Enter
// chooses.
TEST_F(DesktopE2E, TheMenuBarIsDrivenByAltF10AndTheArrows) {
    Start(TIFF_EXE, kTiffTitle);
    ASSERT_TRUE(Press("alt"));
    ASSERT_TRUE(MenuOpenWithRows(1)) << "Alt did not open File";
    ASSERT_TRUE(PressHere("Right"));
    ASSERT_TRUE(MenuOpenWithRows(3)) << "Right did not open Conversion Mode";
    ASSERT_TRUE(PressHere("Right"));
    ASSERT_TRUE(MenuOpenWithRows(2)) << "Right did not go round to the control menu";
    ASSERT_TRUE(PressHere("Escape"));
    ASSERT_TRUE(NoMenuOpen()) << "Escape did not close the menus";

    ASSERT_TRUE(Press("F10"));
    ASSERT_TRUE(MenuOpenWithRows(1)) << "F10 did not open File";
    ASSERT_TRUE(PressHere("Left"));
    ASSERT_TRUE(MenuOpenWithRows(2)) << "Left did not open the control menu";
    ASSERT_TRUE(PressHere("Left"));
    ASSERT_TRUE(MenuOpenWithRows(3)) << "Left did not go round to Conversion Mode";
    ASSERT_TRUE(PressHere("Right"));
    ASSERT_TRUE(PressHere("Right"));
    ASSERT_TRUE(MenuOpenWithRows(1));
    std::vector<std::string> before = Windows();
    ASSERT_TRUE(PressHere("Return"));
    std::string open = NewWindow(before);
    ASSERT_FALSE(open.empty()) << "Enter on Convert... opened no dialog";
    ASSERT_TRUE(xdriver::Key(open, "Escape"));
    ASSERT_TRUE(NoMenuOpen());
}

// Alt+Space opens the control menu; Down and Enter choose About....
TEST_F(DesktopE2E, TheControlMenuIsOpenedByAltSpace) {
    Start(TIFF_EXE, kTiffTitle);
    ASSERT_TRUE(Press("alt+space"));
    ASSERT_TRUE(MenuOpenWithRows(2)) << "Alt+Space did not open the control menu";
    std::vector<std::string> before = Windows();
    ASSERT_TRUE(PressHere("Down"));
    ASSERT_TRUE(PressHere("Return"));
    std::string about = NewWindow(before);
    ASSERT_FALSE(about.empty()) << "About... was not chosen";
    ASSERT_TRUE(xdriver::Key(about, "Return"));
    ASSERT_TRUE(NoMenuOpen()) << "the About box did not close";
}

// A file named in UTF-8 is listed in the open dialog, chosen from the list
// with End, shown in the title, and converted to the UTF-8 name of the
// upper-cased target.
TEST_F(DesktopE2E, AUtf8NamedFileIsListedOpenedAndConvertedToItsUtf8Name) {
    ASSERT_TRUE(xdriver::WriteFile(dir + "/" + kUnicodeName, SmallCut()));
    // Enough other files that the list must scroll to show the last one.
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(xdriver::WriteFile(dir + "/f" + std::to_string(10 + i) + ".cut", SmallCut()));
    Start(TIFF_EXE, kTiffTitle);
    std::string open = OpenConvertDialog();
    ASSERT_FALSE(open.empty()) << "the open dialog did not appear";
    // Tab to the list; End selects its last entry, the UTF-8 name (sorted
    // after the directory entries), which fills the name field.
    ASSERT_TRUE(xdriver::Key(open, "Tab"));
    ASSERT_TRUE(xdriver::Key(open, "End"));
    ASSERT_TRUE(xdriver::Key(open, "Return"));
    std::string write = NewWindow({window, open});
    ASSERT_FALSE(write.empty()) << "the write dialog did not appear";
    ASSERT_TRUE(xdriver::Key(write, "Return"));
    ASSERT_TRUE(xdriver::WaitUntil(
        [&] { return xdriver::ReadFile(dir + "/" + kUnicodeTarget).size() > 100; }, kEventMs))
        << "no " << kUnicodeTarget << " was written";
    EXPECT_EQ(xdriver::ReadFile(dir + "/" + kUnicodeTarget).substr(0, 4), std::string("II*\0", 4));
    EXPECT_TRUE(xdriver::WaitUntil(
        [&] {
            return xdriver::WindowName(window) == std::string(kTiffTitle) + " - " + kUnicodeShown;
        },
        kEventMs))
        << xdriver::WindowName(window);
}

// The directory line of the write dialog stays on its one line, inside its
// rectangle, clear of the Convert button, however long the directory.
TEST_F(DesktopE2E, TheDirectoryLineStaysInsideItsRectangle) {
    const std::string deep = dir + "/a directory with a long name and spaces in it";
    ASSERT_EQ(xdriver::Run({"mkdir", "-p", deep}).status, 0);
    ASSERT_TRUE(xdriver::WriteFile(deep + "/pic.cut", SmallCut()));
    Start(TIFF_EXE, kTiffTitle, {}, deep);
    std::string open;
    std::string write = OpenWriteDialog("pic", &open);
    ASSERT_FALSE(write.empty()) << "the write dialog did not appear";
    QImage shot;
    ASSERT_TRUE(xdriver::WaitUntil(
        [&] {
            shot = Shot(write);
            return !shot.isNull() && shot.width() > 100;
        },
        kEventMs));
    shot.save(QString::fromStdString(dir + "/write-dialog.png"));
    // The template is 166 x 47 dialog units inside a 3-pixel frame; the
    // directory line is at (80, 3), 72 x 12, and the Convert button starts
    // 14 units down, below it.
    const double ux = (shot.width() - 6) / 166.0, uy = (shot.height() - 6) / 47.0;
    const int left = 3 + static_cast<int>(80 * ux), right = 3 + static_cast<int>(152 * ux) - 1;
    const int buttonTop = 3 + static_cast<int>(14 * uy);
    QImage above = shot.copy(left, 3, right - left + 1, buttonTop - 3);
    const QRgb face = xdriver::CommonColor(above);
    std::vector<std::pair<int, int>> lines = xdriver::InkRows(above, 0, above.width() - 1, face, 1);
    ASSERT_EQ(lines.size(), 1u) << "the directory line is not one line of text (see " << dir
                                << "/write-dialog.png)";
    EXPECT_LE(lines[0].second - lines[0].first + 1, static_cast<int>(12 * uy));
    ASSERT_TRUE(xdriver::Key(write, "Escape"));
}

// After a failed conversion the status lines go at once.
TEST_F(DesktopE2E, TheStatusIsBlankAfterAFailure) {
    ASSERT_TRUE(xdriver::WriteFile(dir + "/good.cut", SmallCut()));
    ASSERT_TRUE(xdriver::WriteFile(dir + "/GARBAGE.CUT", "GAR"));
    Start(TIFF_EXE, kTiffTitle);
    auto convert = [&](const char* name) {
        std::string open;
        std::string write = OpenWriteDialog(name, &open);
        ASSERT_FALSE(write.empty()) << "the write dialog did not appear";
        ASSERT_TRUE(xdriver::Key(write, "Return"));
    };
    convert("good");
    ASSERT_TRUE(xdriver::WaitUntil([&] { return StatusInkRows() >= 2; }, kEventMs))
        << "the status of the good file did not show";
    std::vector<std::string> before = Windows();
    convert("garbage");
    std::string error = NewWindow(before, "Error");
    ASSERT_FALSE(error.empty()) << "no error box";
    ASSERT_TRUE(xdriver::Key(error, "Return"));
    EXPECT_TRUE(xdriver::WaitUntil([&] { return StatusInkRows() == 0; }, kEventMs))
        << "the status stayed after the failure";
}

// The clipboard utility gains as the converter does: its command-line file
// named in UTF-8 is shown in the title, and F10 opens its menu bar.
TEST_F(DesktopE2E, CutShowsAUtf8CommandLineNameAndOpensItsMenusFromTheKeyboard) {
    ASSERT_TRUE(xdriver::WriteFile(dir + "/" + kUnicodeName, SmallCut()));
    Start(CUT_EXE, (std::string(kCutTitle) + " - " + kUnicodeShown).c_str(), {kUnicodeName});
    ASSERT_TRUE(Press("F10"));
    ASSERT_TRUE(xdriver::WaitUntil([&] { return Others().size() == 1; }, kEventMs))
        << "F10 did not open cut's menu bar";
    ASSERT_TRUE(PressHere("Escape"));
    ASSERT_TRUE(NoMenuOpen());
}

// Under a window manager the replace question is a modal dialog,
// transient for the main window, without maximising or resizing; it is
// minimised with its owner and comes back with it.
TEST_F(DesktopE2E, UnderAWindowManagerABoxIsADialogThatFollowsItsOwner) {
    ASSERT_TRUE(xdriver::HaveTool("openbox")) << "openbox is needed for this test";
    wm = std::make_unique<xdriver::WindowManager>(
        std::vector<std::string>{"openbox", "--sm-disable"});
    ASSERT_TRUE(wm->ready()) << "openbox did not start";
    ASSERT_TRUE(xdriver::WriteFile(dir + "/pic.cut", SmallCut()));
    ASSERT_TRUE(xdriver::WriteFile(dir + "/PIC.TIF", "old"));
    Start(TIFF_EXE, kTiffTitle);
    std::string open;
    std::string write = OpenWriteDialog("pic", &open);
    ASSERT_FALSE(write.empty()) << "the write dialog did not appear";
    // The dialogs too are dialogs of the main window.
    EXPECT_NE(
        xdriver::WindowProperty(write, "_NET_WM_WINDOW_TYPE").find("= _NET_WM_WINDOW_TYPE_DIALOG"),
        std::string::npos);
    EXPECT_NE(xdriver::WindowProperty(write, "_NET_WM_STATE").find("_NET_WM_STATE_MODAL"),
              std::string::npos);
    ASSERT_TRUE(xdriver::Key(write, "Return"));
    std::string box = NewWindow({window, open, write}, "Warning");
    ASSERT_FALSE(box.empty()) << "the replace question did not appear";

    const std::string type = xdriver::WindowProperty(box, "_NET_WM_WINDOW_TYPE");
    EXPECT_NE(type.find("= _NET_WM_WINDOW_TYPE_DIALOG"), std::string::npos) << type;
    const std::string transient = xdriver::WindowProperty(box, "WM_TRANSIENT_FOR");
    char owner[32];
    std::snprintf(owner, sizeof owner, "0x%lx", std::stoul(window));
    EXPECT_NE(transient.find(owner), std::string::npos) << transient << " / " << owner;
    EXPECT_NE(xdriver::WindowProperty(box, "_NET_WM_STATE").find("_NET_WM_STATE_MODAL"),
              std::string::npos);
    std::string actions;
    ASSERT_TRUE(xdriver::WaitUntil(
        [&] {
            actions = xdriver::WindowProperty(box, "_NET_WM_ALLOWED_ACTIONS");
            return actions.find("_NET_WM_ACTION_CLOSE") != std::string::npos;
        },
        kEventMs))
        << actions;
    EXPECT_NE(actions.find("_NET_WM_ACTION_MOVE"), std::string::npos) << actions;
    EXPECT_EQ(actions.find("_NET_WM_ACTION_MAXIMIZE"), std::string::npos) << actions;
    EXPECT_EQ(actions.find("_NET_WM_ACTION_RESIZE"), std::string::npos) << actions;
    // What the box asks of any window manager: move and close, no minimise
    // and no maximise (the functions word of _MOTIF_WM_HINTS: bit 3
    // minimise, bit 4 maximise). Openbox offers minimising every dialog
    // whatever it asks; the box then goes and comes back with its owner.
    const std::string motif = xdriver::WindowProperty(box, "_MOTIF_WM_HINTS");
    const size_t eq = motif.find("= ");
    ASSERT_NE(eq, std::string::npos) << motif;
    const unsigned long hintFlags = std::stoul(motif.substr(eq + 2), nullptr, 16);
    const unsigned long functions = std::stoul(motif.substr(motif.find(", ", eq) + 2), nullptr, 16);
    EXPECT_NE(hintFlags & 1, 0u) << motif;
    EXPECT_EQ(functions & (0x08 | 0x10 | 0x01), 0u) << motif;

    // Above its owner, before and after.
    auto aboveOwner = [&] {
        const std::string stacking =
            xdriver::Run({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"}).out;  // bottom first
        char boxId[32];
        std::snprintf(boxId, sizeof boxId, "0x%lx", std::stoul(box));
        const size_t ownerAt = stacking.find(std::string(owner) + ","),
                     boxAt = stacking.find(boxId);
        return ownerAt != std::string::npos && boxAt != std::string::npos && boxAt > ownerAt;
    };
    EXPECT_TRUE(xdriver::WaitUntil(aboveOwner, kEventMs)) << "the box is not above its owner";

    ASSERT_TRUE(xdriver::Minimize(window));
    EXPECT_TRUE(xdriver::WaitUntil([&] { return xdriver::Iconic(box); }, kEventMs))
        << "the box did not follow its owner's minimise";
    ASSERT_TRUE(xdriver::Activate(window));
    EXPECT_TRUE(xdriver::WaitUntil(
        [&] { return !xdriver::Iconic(window) && !xdriver::Iconic(box); }, kEventMs))
        << "the box did not come back with its owner";
    EXPECT_TRUE(xdriver::WaitUntil(aboveOwner, kEventMs)) << "the box came back below its owner";
    // Still the question: Yes converts.
    ASSERT_TRUE(xdriver::Key(box, "Return"));
    ASSERT_TRUE(xdriver::WaitUntil([&] { return xdriver::ReadFile(dir + "/PIC.TIF").size() > 100; },
                                   kEventMs));
}

}  // namespace
