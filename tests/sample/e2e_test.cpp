// The real sample program in a real X server, driven with real input
// events: a screenshot shows the painted bitmap where it was drawn, in the
// palette's colours of each emulated display; a message box and a dialog
// opened from the menu by clicks are real windows that take real keys.
// (Copying, pasting and the system menu are driven through the clipboard
// utility's own end-to-end tests.)
//
// Skipped only when DISPLAY is unset; with a display every fault fails.
#include <QImage>
#include <memory>
#include <sstream>

#include "expected.h"
#include "xdriver.h"

using namespace sampletest;

namespace {

constexpr int kStartMs = 30000;  // the first start of a Qt program can be slow
constexpr int kEventMs = 15000;  // one event reaching the program

const char kTitle[] = "Zendry Sample Program";

class SampleE2E : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        if (!xdriver::HaveDisplay())
            GTEST_SKIP() << "DISPLAY is not set: no X server to drive";
        for (const char* tool : {"xdotool", "import"})
            ASSERT_TRUE(xdriver::HaveTool(tool)) << tool << " is needed for the end-to-end tests";
        display = DisplayNamed(GetParam());
        dir = xdriver::MakeTempDir("zsample-e2e");
        ASSERT_FALSE(dir.empty());
        log = dir + "/events.log";
        program = std::make_unique<xdriver::Process>(
            std::vector<std::string>{SAMPLE_EXE},
            std::vector<std::string>{"ZENDRY_DISPLAY=" + display.name, "ZENDRY_SAMPLE_LOG=" + log,
                                     "QT_QPA_PLATFORM", "WAYLAND_DISPLAY"},
            dir + "/stdout.txt", dir + "/stderr.txt");
        ASSERT_TRUE(program->started());
        window = xdriver::WaitForWindow(program->pid(), kTitle, kStartMs);
        ASSERT_FALSE(window.empty()) << "no window titled \"" << kTitle << "\" appeared\n"
                                     << Diagnostics();
        ASSERT_TRUE(WaitForLine([](const std::string& l) { return l == "paint"; }))
            << Diagnostics();
        ASSERT_TRUE(xdriver::GetGeometry(window, &geometry));
        // The client area is the bottom of the window; the menu bar is above.
        std::string size = LastLine([](const std::string& l) { return l.rfind("size ", 0) == 0; });
        std::istringstream in(size.substr(5));
        in >> clientWidth >> clientHeight;
        ASSERT_GT(clientHeight, PICTURE_Y + PATTERN_HEIGHT) << size;
        menuHeight = geometry.height - clientHeight;
        ASSERT_GT(menuHeight, 4) << "window " << geometry.height << " high, client "
                                 << clientHeight;
    }

    void TearDown() override {
        if (program) {
            EXPECT_TRUE(program->Running()) << "the sample ended during the test\n"
                                            << Diagnostics();
            program->Stop();
        }
        if (!HasFailure())
            xdriver::RemoveTree(dir);
        else if (!dir.empty())
            std::fprintf(stderr, "files kept in %s\n", dir.c_str());
    }

    std::vector<std::string> Lines() {
        std::vector<std::string> out;
        std::istringstream in(xdriver::ReadFile(log));
        std::string l;
        while (std::getline(in, l))
            out.push_back(l);
        return out;
    }
    std::string LastLine(const std::function<bool(const std::string&)>& match) {
        std::vector<std::string> lines = Lines();
        for (auto it = lines.rbegin(); it != lines.rend(); ++it)
            if (match(*it))
                return *it;
        return "";
    }
    // Waits for a line, after the `skip` first lines, that matches.
    bool WaitForLine(const std::function<bool(const std::string&)>& match, size_t skip = 0,
                     std::string* found = nullptr) {
        return xdriver::WaitUntil(
            [&] {
                std::vector<std::string> lines = Lines();
                for (size_t i = skip; i < lines.size(); ++i)
                    if (match(lines[i])) {
                        if (found)
                            *found = lines[i];
                        return true;
                    }
                return false;
            },
            kEventMs);
    }
    static std::function<bool(const std::string&)> Is(const std::string& want) {
        return [want](const std::string& l) { return l == want; };
    }

    std::string Diagnostics() {
        return "log:\n" + xdriver::ReadFile(log) + "stderr:\n" +
               xdriver::ReadFile(dir + "/stderr.txt");
    }

    // The screen's picture of the main window.
    QImage Shot() {
        QImage image;
        EXPECT_TRUE(xdriver::Screenshot(window, &image));
        return image;
    }

    // Opens a popup of the menu bar by clicking on the menu bar entry number
    // `entry` (0 the control-menu button, 1 "Edit"), and returns the popup.
    std::string OpenMenuByClick(int entry) {
        QImage shot = Shot();
        if (shot.isNull())
            return "";
        auto runs = xdriver::MenuBarEntries(shot, menuHeight);
        EXPECT_GE(runs.size(), 2u) << "the menu bar shows " << runs.size() << " entries";
        return xdriver::OpenMenuEntry(program->pid(), window, runs, static_cast<size_t>(entry),
                                      menuHeight, kEventMs);
    }

    // Clicks the item at `row` (0 the first line of text) of an open popup
    // that shows `expectedRows` rows of text.
    bool ClickMenuRow(const std::string& popup, int row, size_t expectedRows) {
        return xdriver::ClickMenuRow(popup, static_cast<size_t>(row), expectedRows, kEventMs);
    }

    DisplayInfo display;
    std::string dir, log, window;
    std::unique_ptr<xdriver::Process> program;
    xdriver::Geometry geometry;
    int clientWidth = 0, clientHeight = 0, menuHeight = 0;
};

// The screen shows the painted pattern where the program drew it, in the
// palette's colours, and the window's background around it.
TEST_P(SampleE2E, ScreenshotShowsThePaintedBitmap) {
    QImage shot = Shot();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(ShowsPattern(shot, PICTURE_X, menuHeight + PICTURE_Y, display));
    QRgb background = xdriver::CommonColor(shot, menuHeight + PICTURE_Y + PATTERN_HEIGHT + 2);
    EXPECT_EQ(shot.pixel(PICTURE_X - 1, menuHeight + PICTURE_Y + 4) | 0xFF000000u, background);
    EXPECT_EQ(shot.pixel(PICTURE_X + PATTERN_WIDTH, menuHeight + PICTURE_Y + 4) | 0xFF000000u,
              background);
    // The rule across the client area.
    EXPECT_NE(shot.pixel(clientWidth / 2, menuHeight + RULE_Y) | 0xFF000000u, background);
}

INSTANTIATE_TEST_SUITE_P(Displays, SampleE2E, ::testing::Values("mono", "ega", "vga256"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });

// Menus driven by real clicks on the default display.
class SampleMenusE2E : public SampleE2E {
  protected:
    // Chooses row `row` of the Edit menu (four rows) by clicks, waits for the
    // program to log `command` after the `skip` first lines, then for the
    // window titled `title` that the command opens.
    void ChooseEditItem(int row, const std::string& command, const std::string& title, size_t skip,
                        std::string* opened) {
        std::string popup = OpenMenuByClick(1);
        ASSERT_FALSE(popup.empty()) << Diagnostics();
        ASSERT_TRUE(ClickMenuRow(popup, row, 4));
        ASSERT_TRUE(WaitForLine(Is(command), skip)) << Diagnostics();
        *opened = xdriver::WaitForWindow(program->pid(), title, kEventMs);
        ASSERT_FALSE(opened->empty()) << "no window titled \"" << title << "\" appeared";
    }
};

// The message box, opened from the menu by clicks, is a real window; Enter
// takes its default button (the second: No) and the answer reaches the
// program.
TEST_P(SampleMenusE2E, MessageBoxAnsweredWithEnter) {
    size_t skip = Lines().size();
    std::string box;
    ASSERT_NO_FATAL_FAILURE(ChooseEditItem(3, "command 1110", "Sample", skip, &box));
    ASSERT_TRUE(xdriver::Key(box, "Return"));
    ASSERT_TRUE(WaitForLine(Is("message 7"), skip)) << Diagnostics();
}

// The file-list dialog, opened by clicks: a typed name and Enter reach the
// program through its OK button.
TEST_P(SampleMenusE2E, DialogTakesATypedName) {
    size_t skip = Lines().size();
    std::string dlg;
    ASSERT_NO_FATAL_FAILURE(ChooseEditItem(2, "command 1100", "Sample Files", skip, &dlg));
    ASSERT_TRUE(xdriver::Key(dlg, "ctrl+a"));
    ASSERT_TRUE(xdriver::TypeText(dlg, "REAL.SMP"));
    ASSERT_TRUE(xdriver::Key(dlg, "Return"));
    ASSERT_TRUE(WaitForLine(Is("dialog 1 REAL.SMP"), skip)) << Diagnostics();
}

INSTANTIATE_TEST_SUITE_P(Default, SampleMenusE2E, ::testing::Values("ega"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });

}  // namespace
