// The real converter in a real X server, driven with real input events:
// Convert... chosen from the menu bar with the pointer, a source name typed
// into the open dialog, the proposed target accepted, the replace question
// answered, and the file compared with what `cuttool tiff` writes for the
// same source; the About box opened from the system menu; the window closed.
//
// Skipped only when DISPLAY is unset; with a display every fault fails.
#include <gtest/gtest.h>

#include <signal.h>

#include <QImage>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "xdriver.h"

namespace {

constexpr int kStartMs = 30000;  // the first start of a Qt program can be slow
constexpr int kEventMs = 15000;  // one event reaching the program

const char kTitle[] = "Zendry TIFF File Utility";

// A small CUT file: header words, then one record per row, each a run of
// one value and a literal of three (records written by hand, the way the
// line codec lays them out).
std::string SmallCut() {
    const int width = 40, height = 12;
    std::string b;
    auto word = [&b](int v) {
        b.push_back(static_cast<char>(v & 0xFF));
        b.push_back(static_cast<char>((v >> 8) & 0xFF));
    };
    word(width);
    word(height);
    word(0);
    for (int y = 0; y < height; ++y) {
        // A run of 37 pixels of value y % 2, then the literal 1, 2, 3.
        std::string rec = {static_cast<char>(0x80 + 37), static_cast<char>(y % 2), 3, 1, 2, 3, 0};
        word(static_cast<int>(rec.size()));
        b += rec;
    }
    return b;
}

class TiffE2E : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!xdriver::HaveDisplay())
            GTEST_SKIP() << "DISPLAY is not set: no X server to drive";
        for (const char* tool : {"xdotool", "import"})
            ASSERT_TRUE(xdriver::HaveTool(tool)) << tool << " is needed for the end-to-end tests";
        dir = xdriver::MakeTempDir("ztiff-e2e");
        ASSERT_FALSE(dir.empty());
        ASSERT_TRUE(xdriver::WriteFile(dir + "/pic.cut", SmallCut()));
        ASSERT_NO_FATAL_FAILURE(Launch());
    }

    // Starts the converter in the test's directory (another instance when
    // one runs already) and waits for its window.
    void Launch() {
        program = std::make_unique<xdriver::Process>(
            std::vector<std::string>{"sh", "-c", "cd \"$0\" && exec \"$1\"", dir, TIFF_EXE},
            std::vector<std::string>{"QT_QPA_PLATFORM", "WAYLAND_DISPLAY"}, dir + "/stdout.txt",
            dir + "/stderr.txt");
        ASSERT_TRUE(program->started());
        window = xdriver::WaitForWindow(program->pid(), kTitle, kStartMs);
        ASSERT_FALSE(window.empty()) << "no window titled \"" << kTitle << "\" appeared\n"
                                     << xdriver::ReadFile(dir + "/stderr.txt");
        // The window may still be mapping: wait until its menu bar shows.
        ASSERT_TRUE(xdriver::WaitUntil([&] { return MenuEntries().size() >= 3; }, kEventMs));
    }

    // File, Convert...: `source` typed in the open dialog, `target` in the
    // write dialog; returns the replace question that the existing target
    // brings up.
    std::string ConvertOnto(const std::string& source, const std::string& target) {
        std::vector<std::string> before = Windows();
        ChooseMenu(1, 0, 1);
        std::string open = NewWindow(before);
        if (open.empty() || !xdriver::Key(open, "ctrl+a") || !xdriver::TypeText(open, source) ||
            !xdriver::Key(open, "Return"))
            return {};
        std::string write = NewWindow({window, open});
        if (write.empty() || !xdriver::Key(write, "ctrl+a") || !xdriver::TypeText(write, target) ||
            !xdriver::Key(write, "Return"))
            return {};
        return xdriver::WaitForNewWindow(program->pid(), {window, open, write}, kEventMs,
                                         "Warning");
    }

    // The names in the test's directory but those it always holds and
    // `kept`.
    std::vector<std::string> LeftBehind(std::vector<std::string> kept) {
        kept.insert(kept.end(), {"pic.cut", "stdout.txt", "stderr.txt"});
        return xdriver::Entries(dir, kept);
    }

    xdriver::RunResult Cuttool(const std::string& args) {
        return xdriver::Run({"sh", "-c", "cd \"$0\" && exec \"$1\" " + args, dir, CUTTOOL_EXE},
                            15000);
    }

    void TearDown() override {
        if (program)
            program->Stop();
        if (!HasFailure() && !dir.empty())
            xdriver::RemoveTree(dir);
        else if (!dir.empty())
            std::fprintf(stderr, "files kept in %s\n", dir.c_str());
    }

    QImage Shot(const std::string& id) {
        QImage image;
        xdriver::Screenshot(id, &image);
        return image;
    }

    // The entries of the menu bar as column runs of ink along its middle:
    // the control-menu button, "File", "Conversion Mode".
    std::vector<std::pair<int, int>> MenuEntries() {
        QImage shot = Shot(window);
        xdriver::Geometry g;
        if (shot.isNull() || !xdriver::GetGeometry(window, &g))
            return {};
        menuHeight = xdriver::MenuBarHeight(shot);
        if (menuHeight <= 4)
            return {};
        return xdriver::MenuBarEntries(shot, menuHeight);
    }

    // A window of the program that was not there before.
    std::string NewWindow(const std::vector<std::string>& before) {
        return xdriver::WaitForNewWindow(program->pid(), before, kEventMs);
    }
    std::vector<std::string> Windows() { return xdriver::WaitForWindows(program->pid(), 1, 0); }

    // Clicks menu bar entry `entry`, then row `row` of its popup.
    void ChooseMenu(int entry, int row, size_t expectedRows) {
        std::string failure = xdriver::ChooseMenuRow(
            program->pid(), window, MenuEntries(), static_cast<size_t>(entry), menuHeight,
            static_cast<size_t>(row), expectedRows, kEventMs);
        ASSERT_TRUE(failure.empty()) << failure;
    }

    std::string dir, window;
    std::unique_ptr<xdriver::Process> program;
    int menuHeight = 0;
};

TEST_F(TiffE2E, ConvertAboutAndClose) {
    // A target that exists already, so that the replace question comes up.
    ASSERT_TRUE(xdriver::WriteFile(dir + "/PIC.TIF", "old"));

    std::vector<std::string> before = Windows();
    ChooseMenu(1, 0, 1);  // File, Convert...
    std::string open = NewWindow(before);
    ASSERT_FALSE(open.empty()) << "the open dialog did not appear";
    // The name field has the focus and shows the pattern: replace it.
    ASSERT_TRUE(xdriver::Key(open, "ctrl+a"));
    ASSERT_TRUE(xdriver::TypeText(open, "pic"));
    ASSERT_TRUE(xdriver::Key(open, "Return"));

    // The write dialog proposes PIC.TIF; Return accepts it.
    std::string write = NewWindow({window, open});
    ASSERT_FALSE(write.empty()) << "the write dialog did not appear";
    ASSERT_TRUE(xdriver::Key(write, "Return"));

    // "Replace Existing File?": Yes is the default button.
    std::string question =
        xdriver::WaitForNewWindow(program->pid(), {window, open, write}, kEventMs, "Warning");
    ASSERT_FALSE(question.empty()) << "the replace question did not appear";
    ASSERT_TRUE(xdriver::Key(question, "Return"));

    ASSERT_TRUE(xdriver::WaitUntil([&] { return xdriver::ReadFile(dir + "/PIC.TIF").size() > 100; },
                                   kEventMs));
    ASSERT_TRUE(xdriver::WaitUntil(
        [&] { return xdriver::WindowName(window) == "Zendry TIFF File Utility - PIC.CUT"; },
        kEventMs));

    // The same bytes as cuttool tiff writes for the same source name.
    xdriver::RunResult ref = xdriver::Run(
        {"sh", "-c", "cd \"$0\" && exec \"$1\" tiff PIC.CUT ref.tif", dir, CUTTOOL_EXE}, 15000);
    ASSERT_EQ(ref.status, 0) << ref.err;
    EXPECT_EQ(xdriver::ReadFile(dir + "/PIC.TIF"), xdriver::ReadFile(dir + "/ref.tif"));

    // About... from the system menu (the control-menu button): Close, About...
    before = Windows();
    ChooseMenu(0, 1, 2);
    std::string about = NewWindow(before);
    ASSERT_FALSE(about.empty()) << "the About box did not appear";
    ASSERT_TRUE(xdriver::Key(about, "Return"));
    ASSERT_TRUE(xdriver::WaitUntil(
        [&] {
            std::vector<std::string> now = Windows();
            return std::find(now.begin(), now.end(), about) == now.end();
        },
        kEventMs))
        << "the About box did not close";

    // Close from the system menu ends the program with status 0.
    ChooseMenu(0, 0, 2);
    EXPECT_EQ(program->Wait(kEventMs), 0);
}

// A conversion ended by a signal in the middle leaves the target as it was
// or the whole new file, never part of one: ended with SIGTERM, nothing
// else is left in the folder; killed outright, nothing else under a name a
// user sees. (This conversion takes some tens of milliseconds: the signal
// comes a few milliseconds after the Yes that starts it, at several
// moments.)
TEST_F(TiffE2E, AConversionEndedInTheMiddleLeavesTheTargetWhole) {
    xdriver::RunResult made = Cuttool("sample --width 2560 --height 32767 BIG.CUT");
    ASSERT_EQ(made.status, 0) << made.err;
    ASSERT_EQ(Cuttool("tiff BIG.CUT ref.tif").status, 0);
    const std::string whole = xdriver::ReadFile(dir + "/ref.tif");
    for (const auto& [sig, delayMs] :
         {std::pair<int, int>{SIGTERM, 5}, {SIGTERM, 20}, {SIGKILL, 5}, {SIGKILL, 20}}) {
        SCOPED_TRACE(std::string(sig == SIGTERM ? "SIGTERM" : "SIGKILL") + " after " +
                     std::to_string(delayMs) + " ms");
        ASSERT_TRUE(xdriver::WriteFile(dir + "/OLD.TIF", "old"));
        if (!program) {
            ASSERT_NO_FATAL_FAILURE(Launch());
        }
        std::string question = ConvertOnto("big", "old");
        ASSERT_FALSE(question.empty()) << "the replace question did not appear";
        ASSERT_TRUE(xdriver::Key(question, "Return"));
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        kill(program->pid(), sig);
        program->Wait(kEventMs);
        program.reset();
        const std::string now = xdriver::ReadFile(dir + "/OLD.TIF");
        EXPECT_TRUE(now == "old" || now == whole) << "OLD.TIF holds " << now.size() << " bytes";
        for (const std::string& name : LeftBehind({"OLD.TIF", "BIG.CUT", "ref.tif"})) {
            EXPECT_TRUE(sig == SIGKILL && name[0] == '.') << "left behind: " << name;
            std::filesystem::remove(dir + "/" + name);
        }
    }
}

// Two instances converting onto one target at the same time: the target
// ends up holding one of the two files whole, and no temporary file stays.
TEST_F(TiffE2E, TwoInstancesConvertingOntoOneTargetLeaveOneWholeFile) {
    for (const char* args :
         {"sample --width 2560 --height 20000 A.CUT", "sample --width 2000 --height 30000 B.CUT",
          "tiff A.CUT refa.tif", "tiff B.CUT refb.tif"}) {
        xdriver::RunResult r = Cuttool(args);
        ASSERT_EQ(r.status, 0) << r.err;
    }
    const std::string a = xdriver::ReadFile(dir + "/refa.tif");
    const std::string b = xdriver::ReadFile(dir + "/refb.tif");
    ASSERT_TRUE(xdriver::WriteFile(dir + "/SAME.TIF", "old"));
    std::unique_ptr<xdriver::Process> first = std::move(program);
    std::string firstWindow = window;
    ASSERT_NO_FATAL_FAILURE(Launch());
    // Apart, in two corners, so that each shows its own menu bar.
    ASSERT_TRUE(xdriver::MoveWindow(firstWindow, 0, 0, kEventMs));
    ASSERT_TRUE(xdriver::MoveWindow(window, 640, 520, kEventMs));
    std::string secondQuestion = ConvertOnto("b", "same");
    ASSERT_FALSE(secondQuestion.empty()) << "no replace question in the second instance";
    std::swap(program, first);
    std::swap(window, firstWindow);
    std::string firstQuestion = ConvertOnto("a", "same");
    ASSERT_FALSE(firstQuestion.empty()) << "no replace question in the first instance";
    ASSERT_TRUE(xdriver::Key(firstQuestion, "Return"));
    ASSERT_TRUE(xdriver::Key(secondQuestion, "Return"));
    ASSERT_TRUE(xdriver::WaitUntil(
        [&] {
            const std::string same = xdriver::ReadFile(dir + "/SAME.TIF");
            return same == a || same == b;
        },
        kEventMs));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const std::string same = xdriver::ReadFile(dir + "/SAME.TIF");
    EXPECT_TRUE(same == a || same == b) << "SAME.TIF holds " << same.size() << " bytes";
    EXPECT_EQ(LeftBehind({"A.CUT", "B.CUT", "refa.tif", "refb.tif", "SAME.TIF"}),
              std::vector<std::string>{});
    first->Stop();
}

}  // namespace
