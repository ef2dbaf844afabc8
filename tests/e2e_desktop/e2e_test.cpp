// The programs at home on a desktop, in a real X server with real key
// events: the menus from the keyboard (Alt, F10, the arrows, Alt+Space), a
// file named in UTF-8 listed, opened and converted to its UTF-8 name, the
// directory line inside its rectangle, the status blank after a failure,
// and, under a window manager (openbox), a message box that is a dialog of
// its owner and follows it when it is minimised and restored.
//
// Skipped only when DISPLAY is unset; with a display every fault fails.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QImage>
#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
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

// A picture of the given size and seed: its CUT file, what the screen
// shows of it under Mode A on a monochrome bitmap (0 black, else white), and
// the CUT file that saving that bitmap writes (0 and 1).
struct Picture {
    std::string cut, saved;
    QImage shown;
};
Picture MakePicture(int width, int height, unsigned seed) {
    auto rows = ztest::MakePicture(width, height, seed);
    auto file = [&] {
        const std::vector<uint8_t> bytes =
            ztest::MakeCut(static_cast<int16_t>(width), static_cast<int16_t>(height), rows);
        return std::string(bytes.begin(), bytes.end());
    };
    Picture p{file(), "", QImage(width, height, QImage::Format_RGB32)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            p.shown.setPixel(x, y, rows[y][x] == 0 ? 0xFF000000u : 0xFFFFFFFFu);
            rows[y][x] = rows[y][x] == 0 ? 0 : 1;
        }
    p.saved = file();
    return p;
}

// Whether `shot` shows `image` pixel for pixel somewhere near its left edge.
bool Shows(const QImage& shot, const QImage& image) {
    for (int top = 0; top + image.height() <= shot.height(); ++top)
        for (int left = 0; left <= 20 && left + image.width() <= shot.width(); ++left) {
            bool same = true;
            for (int y = 0; y < image.height() && same; ++y)
                for (int x = 0; x < image.width() && same; ++x)
                    same = (shot.pixel(left + x, top + y) | 0xFF000000u) == image.pixel(x, y);
            if (same)
                return true;
        }
    return false;
}

// The command a file manager runs for a file, from the desktop entry's Exec
// line: the program replaced by the one built, %f by the file's path.
std::vector<std::string> ExecLine(const std::string& file) {
    std::ifstream entry(DESKTOP_ENTRY);
    std::string line;
    while (std::getline(entry, line) && line.rfind("Exec=", 0) != 0) {
    }
    std::istringstream words(line.substr(5));
    std::vector<std::string> argv;
    for (std::string word; words >> word;)
        argv.push_back(argv.empty() ? std::string(CUT_EXE) : word == "%f" ? file : word);
    return argv;
}

ino_t Inode(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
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
        std::vector<std::string> argv = {exe};
        argv.insert(argv.end(), args.begin(), args.end());
        Launch(argv, title, where);
    }

    // Runs `argv` in `where` (the test's directory by default), as a file
    // manager would, and waits for the main window titled `title`.
    void Launch(const std::vector<std::string>& argv, const std::string& title,
                std::string where = "") {
        if (where.empty())
            where = dir;
        std::vector<std::string> command = {"sh", "-c", "cd \"$0\" && exec \"$@\"", where};
        command.insert(command.end(), argv.begin(), argv.end());
        program = std::make_unique<xdriver::Process>(
            command,
            std::vector<std::string>{"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "ZENDRY_DISPLAY"},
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
    std::string error = NewWindow(before, "TIFF");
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

// The desktop entry's Exec line on a file opens exactly that file, titled
// with its name (its alias where it has one) and showing its pixels: in a
// folder whose name the 8-bit set cannot hold, named in CJK in a CJK folder,
// and each of two siblings that differ only in case. Save then writes back
// to that file, and only to it.
TEST_F(DesktopE2E, TheDesktopEntryOpensAndSavesTheFileItNames) {
    const std::string cyrillic =
        "\xD0\x98\xD0\xB7\xD0\xBE\xD0\xB1\xD1\x80\xD0\xB0\xD0\xB6\xD0\xB5\xD0\xBD\xD0\xB8\xD1\x8F";
    const std::string cjk = "\xE6\x97\xA5\xE6\x9C\xAC";
    ASSERT_EQ(xdriver::Run({"mkdir", dir + "/" + cyrillic, dir + "/" + cjk}).status, 0);
    const struct {
        std::string file;
        std::string title;  // the name the title shows
    } cases[] = {
        {cyrillic + "/photo.cut", "PHOTO.CUT"},
        {cjk + "/" + cjk + ".cut", "__~25D2B7.CUT"},  // the alias of 日本.cut
        {"photo.cut", "PHOTO~33A194.CUT"},            // the alias of photo.cut beside PHOTO.CUT
        {"PHOTO.CUT", "PHOTO.CUT"},
    };
    std::vector<Picture> pictures;
    for (size_t i = 0; i < std::size(cases); ++i) {
        pictures.push_back(MakePicture(30 + 7 * static_cast<int>(i), 9 + static_cast<int>(i),
                                       static_cast<unsigned>(i) + 5));
        ASSERT_TRUE(xdriver::WriteFile(dir + "/" + cases[i].file, pictures.back().cut));
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].file);
        const std::string path = dir + "/" + cases[i].file;
        ASSERT_NO_FATAL_FAILURE(
            Launch(ExecLine(path), std::string(kCutTitle) + " - " + cases[i].title));
        EXPECT_TRUE(
            xdriver::WaitUntil([&] { return Shows(Shot(window), pictures[i].shown); }, kEventMs))
            << "the window does not show the picture of " << cases[i].file;

        // File, Save: "Replace Existing ...?", Yes.
        std::vector<ino_t> before;
        for (const auto& c : cases)
            before.push_back(Inode(dir + "/" + c.file));
        const QImage shot = Shot(window);
        const int menuHeight = xdriver::MenuBarHeight(shot);
        const std::string failure = xdriver::ChooseMenuRow(
            program->pid(), window, xdriver::MenuBarEntries(shot, menuHeight), 1, menuHeight, 2, 4,
            kEventMs);
        ASSERT_TRUE(failure.empty()) << failure;
        const std::string question = NewWindow({window}, "Warning");
        ASSERT_FALSE(question.empty()) << "no replace question";
        ASSERT_TRUE(xdriver::Key(question, "alt+y"));
        EXPECT_TRUE(xdriver::WaitUntil([&] { return Inode(path) != before[i]; }, kEventMs))
            << "the file was not written";
        EXPECT_EQ(xdriver::ReadFile(path), pictures[i].saved);
        for (size_t j = 0; j < std::size(cases); ++j) {
            if (j != i) {
                EXPECT_EQ(Inode(dir + "/" + cases[j].file), before[j]) << cases[j].file;
            }
        }
        program->Stop();
        program.reset();
    }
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
