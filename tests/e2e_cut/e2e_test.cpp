// The real clipboard utility in a real X server, driven with real input
// events: `cut PIC` opens PIC.CUT and shows its pixels below the status
// lines; F2 puts the picture on the clipboard, where xclip reads it as a PNG
// with the same pixels; a PNG that xclip offers is pasted with Ins and saved
// through Save As... (past the replace question) as a CUT file that cuttool
// reads back; closing with a picture asks whether to save it.
//
// Skipped only when DISPLAY is unset; with a display every fault fails.
#include <gtest/gtest.h>

#include <signal.h>

#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "xdriver.h"

namespace {

constexpr int kStartMs = 30000;  // the first start of a Qt program can be slow
constexpr int kEventMs = 15000;  // one event reaching the program

const char kTitle[] = "Zendry Cut File Utility";
const char kBoxCaption[] = "Cut";  // the caption of the save question
constexpr int kMargin = 5;         // the picture's left edge in the client area
constexpr QRgb kWhite = 0xFFFFFFFFu;
constexpr QRgb kBlack = 0xFF000000u;

// A picture of CUT pixel values: a frame of 0 around rows that mix 0 with
// values from 1 to 255, so that Mode A shows a pattern of black and white
// whatever the value, and the frame marks the picture's edges on the white
// window.
struct Picture {
    int width = 0, height = 0;
    std::vector<int> values;  // row by row
    int At(int x, int y) const { return values[static_cast<size_t>(y * width + x)]; }
};

Picture MakePicture(int width, int height, int seed) {
    Picture p;
    p.width = width;
    p.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            bool frame = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            bool dark = (x * 3 + y * (5 + seed)) % 7 == 0 || (x + seed) % 11 == 0;
            p.values.push_back(frame || dark ? 0 : 1 + (x * 37 + y * 91 + seed) % 255);
        }
    return p;
}

// What the screen shows of a picture converted under Mode A and painted as
// a monochrome bitmap: 0 black, any other value white.
QImage ModeAImage(const Picture& p) {
    QImage image(p.width, p.height, QImage::Format_RGB32);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            image.setPixel(x, y, p.At(x, y) == 0 ? kBlack : kWhite);
    return image;
}

// The picture's values as an 8-bit PGM, for cuttool encode.
std::string Pgm(const Picture& p) {
    std::string b = "P5\n" + std::to_string(p.width) + " " + std::to_string(p.height) + "\n255\n";
    for (int v : p.values)
        b.push_back(static_cast<char>(v));
    return b;
}

// Pixels of `shot` at (left, top) that differ from `expected`; every pixel
// off the shot counts as a difference.
int Mismatches(const QImage& shot, const QImage& expected, int left, int top) {
    int bad = 0;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            int sx = left + x, sy = top + y;
            if (sx < 0 || sy < 0 || sx >= shot.width() || sy >= shot.height() ||
                (shot.pixel(sx, sy) | 0xFF000000u) != (expected.pixel(x, y) | 0xFF000000u))
                ++bad;
        }
    return bad;
}

bool Dark(QRgb c) {
    return qRed(c) + qGreen(c) + qBlue(c) < 3 * 64;
}

// Where the status display put things, read from a screenshot of the main
// window.
struct Layout {
    int clientTop = -1;  // the first row of the client area
    int rule = -1;       // the lower line of the double rule
    int pictureTop = -1;
};

// The client area is white (the window colour) from its first row, above
// the first text line; the menu bar above it is not.
int ClientTop(const QImage& shot) {
    for (int y = 0; y < shot.height(); ++y) {
        bool white = true;
        for (int x = 0; x < shot.width() && white; ++x)
            white = (shot.pixel(x, y) | 0xFF000000u) == kWhite;
        if (white)
            return y;
    }
    return -1;
}

// Rows, from `top` down, drawn across (nearly) the whole width: the rules.
std::vector<int> FullWidthRows(const QImage& shot, int top) {
    std::vector<int> rows;
    for (int y = std::max(top, 0); y < shot.height(); ++y) {
        int dark = 0;
        for (int x = 0; x < shot.width(); ++x)
            dark += Dark(shot.pixel(x, y)) ? 1 : 0;
        if (dark >= shot.width() * 9 / 10)
            rows.push_back(y);
    }
    return rows;
}

// Finds the double rule and the picture `expected` at x = 5 below it.
// Failures explain what was found.
::testing::AssertionResult FindPicture(const QImage& shot, const QImage& expected, Layout* layout) {
    if (shot.isNull())
        return ::testing::AssertionFailure() << "no screenshot";
    layout->clientTop = ClientTop(shot);
    if (layout->clientTop <= 0)
        return ::testing::AssertionFailure() << "no menu bar above a white client area";
    std::vector<int> rules = FullWidthRows(shot, layout->clientTop);
    if (rules.size() != 2 || rules[1] - rules[0] != 2) {
        auto f = ::testing::AssertionFailure() << "expected two rules 2 pixels apart, found rows";
        for (int r : rules)
            f << " " << r;
        return f;
    }
    layout->rule = rules[1];
    for (int top = layout->rule + 1; top <= layout->rule + 40; ++top)
        if (Mismatches(shot, expected, kMargin, top) == 0) {
            layout->pictureTop = top;
            return ::testing::AssertionSuccess();
        }
    int best = expected.width() * expected.height(), bestTop = -1;
    for (int top = layout->rule + 1; top <= layout->rule + 40; ++top) {
        int bad = Mismatches(shot, expected, kMargin, top);
        if (bad < best)
            best = bad, bestTop = top;
    }
    return ::testing::AssertionFailure()
           << "the picture is not at x = " << kMargin << " below the rule at row " << layout->rule
           << "; the nearest match, at row " << bestTop << ", differs in " << best << " of "
           << expected.width() * expected.height() << " pixels";
}

// The rule and the picture stand where `lines` text lines of height h put
// them: the rule h / 2 below the last line (from y = 3), the picture another
// h / 2 below the rule.
::testing::AssertionResult LaidOutBelow(const Layout& l, int lines) {
    int half = l.pictureTop - l.rule;
    int above = l.rule - l.clientTop - 3 - half;  // lines x h
    if (above % lines == 0 && (above / lines == 2 * half || above / lines == 2 * half + 1))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "client top " << l.clientTop << ", rule " << l.rule << ", picture " << l.pictureTop
           << ": not " << lines << " lines of height 2 x " << half << " (+1) above the rule";
}

QImage DecodePng(const std::string& data) {
    QImage image;
    image.loadFromData(reinterpret_cast<const uchar*>(data.data()), static_cast<int>(data.size()),
                       "PNG");
    return image;
}

class CutE2E : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        if (!xdriver::HaveDisplay())
            GTEST_SKIP() << "DISPLAY is not set: no X server to drive";
        for (const char* tool : {"xdotool", "xclip", "import"})
            ASSERT_TRUE(xdriver::HaveTool(tool)) << tool << " is needed for the end-to-end tests";
        dir = xdriver::MakeTempDir("zcut-e2e");
        ASSERT_FALSE(dir.empty());
        picture = MakePicture(45, 21, 0);
        ASSERT_TRUE(xdriver::WriteFile(dir + "/pic.pgm", Pgm(picture)));
        xdriver::RunResult enc = Cuttool("encode pic.pgm PIC.CUT");
        ASSERT_EQ(enc.status, 0) << enc.err;
    }

    void TearDown() override {
        if (xclipServer)
            xclipServer->Stop();
        if (program)
            program->Stop();
        if (!HasFailure() && !dir.empty())
            xdriver::RemoveTree(dir);
        else if (!dir.empty())
            std::fprintf(stderr, "files kept in %s\n", dir.c_str());
    }

    // cuttool with `args`, run in the test's directory.
    xdriver::RunResult Cuttool(const std::string& args) {
        return xdriver::Run({"sh", "-c", "cd \"$0\" && exec \"$1\" " + args, dir, CUTTOOL_EXE},
                            15000);
    }

    // Starts cut in the test's directory with `args` on the emulated display
    // of the test, and waits for its window titled `title`.
    void Start(const std::string& args, const std::string& title) {
        std::string display = GetParam().empty() ? "ega" : GetParam();
        program = std::make_unique<xdriver::Process>(
            std::vector<std::string>{"sh", "-c", "cd \"$0\" && exec \"$1\" " + args, dir, CUT_EXE},
            std::vector<std::string>{"ZENDRY_DISPLAY=" + display, "QT_QPA_PLATFORM",
                                     "WAYLAND_DISPLAY"},
            dir + "/stdout.txt", dir + "/stderr.txt");
        ASSERT_TRUE(program->started());
        window = xdriver::WaitForWindow(program->pid(), title, kStartMs);
        ASSERT_FALSE(window.empty()) << "no window titled \"" << title << "\" appeared\n"
                                     << Diagnostics();
        // The window may still be mapping: wait until its menu bar shows
        // the control-menu button, File, Edit and Mode.
        ASSERT_TRUE(xdriver::WaitUntil([&] { return MenuEntries().size() >= 4; }, kEventMs))
            << "the menu bar does not show four entries\n"
            << Diagnostics();
    }

    std::string Diagnostics() { return "stderr:\n" + xdriver::ReadFile(dir + "/stderr.txt"); }

    // The names in the test's directory but those it always holds and
    // `kept`.
    std::vector<std::string> LeftBehind(std::vector<std::string> kept) {
        kept.insert(kept.end(), {"pic.pgm", "PIC.CUT", "stdout.txt", "stderr.txt"});
        return xdriver::Entries(dir, kept);
    }

    QImage Shot(const std::string& id) {
        QImage image;
        xdriver::Screenshot(id, &image);
        return image;
    }

    // Waits until a screenshot of the main window shows `expected` below
    // the rule; the last try's result.
    ::testing::AssertionResult WaitForPicture(const QImage& expected, Layout* layout) {
        ::testing::AssertionResult found = ::testing::AssertionFailure();
        xdriver::WaitUntil(
            [&] {
                found = FindPicture(Shot(window), expected, layout);
                return static_cast<bool>(found);
            },
            kEventMs);
        return found;
    }

    // Waits until the main window shows `expected` below the rule, and
    // checks that `lines` text lines stand above the rule.
    void ExpectPictureShown(const QImage& expected, int lines) {
        Layout layout;
        ASSERT_TRUE(WaitForPicture(expected, &layout));
        EXPECT_TRUE(LaidOutBelow(layout, lines));
        // Nothing else is drawn left of the picture or right of it.
        QImage shot = Shot(window);
        for (int y = layout.pictureTop; y < layout.pictureTop + expected.height(); ++y) {
            EXPECT_EQ(shot.pixel(kMargin - 1, y) | 0xFF000000u, kWhite) << "row " << y;
            EXPECT_EQ(shot.pixel(kMargin + expected.width(), y) | 0xFF000000u, kWhite)
                << "row " << y;
        }
    }

    std::vector<std::pair<int, int>> MenuEntries() {
        QImage shot = Shot(window);
        menuHeight = shot.isNull() ? -1 : ClientTop(shot);
        if (menuHeight <= 4)
            return {};
        return xdriver::MenuBarEntries(shot, menuHeight);
    }

    std::vector<std::string> Windows() { return xdriver::WaitForWindows(program->pid(), 1, 0); }

    // Clicks menu bar entry `entry` (0 the control-menu button, 1 File,
    // 2 Edit, 3 Mode), then row `row` of its popup of `expectedRows` rows.
    void ChooseMenu(int entry, int row, size_t expectedRows) {
        std::string failure = xdriver::ChooseMenuRow(
            program->pid(), window, MenuEntries(), static_cast<size_t>(entry), menuHeight,
            static_cast<size_t>(row), expectedRows, kEventMs);
        ASSERT_TRUE(failure.empty()) << failure;
    }

    // A new window of the program titled `title`, or any new one when the
    // title is empty.
    std::string NewWindow(const std::vector<std::string>& before, const std::string& title = "") {
        return xdriver::WaitForNewWindow(program->pid(), before, kEventMs, title);
    }

    bool Gone(const std::string& id) {
        return xdriver::WaitUntil(
            [&] {
                std::vector<std::string> now = Windows();
                return std::find(now.begin(), now.end(), id) == now.end();
            },
            kEventMs);
    }

    // The formats the clipboard offers, one a line; empty when it has no
    // owner.
    std::string ClipboardTargets() {
        xdriver::RunResult t =
            xdriver::Run({"xclip", "-selection", "clipboard", "-t", "TARGETS", "-o"}, 3000);
        return t.status == 0 ? t.out : "";
    }

    // The clipboard's image as PNG, as xclip reads it; null while the
    // clipboard offers none.
    QImage ClipboardPng() {
        if (ClipboardTargets().find("image/png") == std::string::npos)
            return QImage();
        xdriver::RunResult png =
            xdriver::Run({"xclip", "-selection", "clipboard", "-t", "image/png", "-o"}, 15000);
        return png.status == 0 ? DecodePng(png.out) : QImage();
    }

    // Has xclip offer `image` as a PNG on the clipboard until the test ends.
    // xclip offers only that one format, cut's copy offers BMP too: the
    // clipboard is xclip's once BMP is gone.
    void Offer(const QImage& image) {
        std::string file = dir + "/offered.png";
        ASSERT_TRUE(image.save(QString::fromStdString(file), "PNG"));
        if (xclipServer)
            xclipServer->Stop();
        xclipServer = std::make_unique<xdriver::Process>(std::vector<std::string>{
            "xclip", "-quiet", "-selection", "clipboard", "-t", "image/png", "-i", file});
        ASSERT_TRUE(xclipServer->started());
        ASSERT_TRUE(xdriver::WaitUntil(
            [&] {
                if (ClipboardTargets().find("image/bmp") != std::string::npos)
                    return false;
                QImage offered = ClipboardPng();
                return !offered.isNull() && offered.size() == image.size();
            },
            kEventMs))
            << "xclip did not take the clipboard";
    }

    // File, Save As...: types `name` in the dialog and presses Return.
    void SaveAs(const std::string& name) {
        std::vector<std::string> before = Windows();
        ASSERT_NO_FATAL_FAILURE(ChooseMenu(1, 3, 4));
        std::string dialog = NewWindow(before);
        ASSERT_FALSE(dialog.empty()) << "the Save As dialog did not appear";
        // A dialog without a caption is known to the window system by the
        // program's module name, not the file name the program started as.
        EXPECT_EQ(xdriver::WindowName(dialog), "CUT");
        ASSERT_TRUE(xdriver::Key(dialog, "ctrl+a"));
        ASSERT_TRUE(xdriver::TypeText(dialog, name));
        ASSERT_TRUE(xdriver::Key(dialog, "Return"));
    }

    // Waits for a box captioned `caption` and answers it with `key`.
    void Answer(const std::string& caption, const std::string& key) {
        std::string box = NewWindow({window}, caption);
        ASSERT_FALSE(box.empty()) << "no box captioned \"" << caption << "\"\n" << Diagnostics();
        ASSERT_TRUE(xdriver::Key(box, key));
        ASSERT_TRUE(Gone(box));
    }

    // Has the clipboard served by `owner` (already started) until the test ends.
    void OfferBy(std::unique_ptr<xdriver::Process> owner) {
        if (xclipServer)
            xclipServer->Stop();
        xclipServer = std::move(owner);
        ASSERT_TRUE(xclipServer->started());
        ASSERT_TRUE(xdriver::WaitUntil(
            [&] { return ClipboardTargets().find("image/png") != std::string::npos; }, kEventMs))
            << "the clipboard's new owner offers no PNG";
    }

    std::string dir, window;
    std::unique_ptr<xdriver::Process> program, xclipServer;
    Picture picture;
    int menuHeight = 0;
};

// `cut PIC` opens PIC.CUT: the title names it, the picture's pixels stand at
// x = 5 just below the double rule under four status lines, and F2 puts a
// bitmap on the clipboard that xclip reads back as a PNG with the same
// pixels; that PNG pastes back into cut as the same picture.
TEST_P(CutE2E, CommandLineFileIsShownCopiedWithF2AndPastedBack) {
    ASSERT_NO_FATAL_FAILURE(Start("PIC", std::string(kTitle) + " - PIC.CUT"));
    QImage expected = ModeAImage(picture);
    ASSERT_NO_FATAL_FAILURE(ExpectPictureShown(expected, 4));

    ASSERT_TRUE(xdriver::Key(window, "F2"));
    QImage copied;
    ASSERT_TRUE(xdriver::WaitUntil(
        [&] {
            copied = ClipboardPng();
            return !copied.isNull();
        },
        kEventMs))
        << "the clipboard offers no PNG after F2\n"
        << Diagnostics();
    ASSERT_EQ(copied.size(), expected.size());
    copied = copied.convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(Mismatches(copied, expected, 0, 0), 0);

    // And back: the PNG that xclip read, offered by xclip and pasted with
    // Ins, is the same picture. On a display with colour planes the paste
    // turns Color on, and the warning block pushes the rule down.
    ASSERT_NO_FATAL_FAILURE(Offer(copied));
    ASSERT_TRUE(xdriver::Key(window, "Insert"));
    ASSERT_NO_FATAL_FAILURE(ExpectPictureShown(expected, GetParam() == "mono" ? 4 : 9))
        << Diagnostics();
}

INSTANTIATE_TEST_SUITE_P(Displays, CutE2E, ::testing::Values("ega", "mono"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });

// The rest on the default display.
class CutDefaultE2E : public CutE2E {};

// A PNG that xclip puts on the clipboard is pasted with Ins and shown; Save
// As... with a typed name that exists asks before replacing (No, the
// default, brings the dialog back; Yes writes), and cuttool decode reads the
// saved file's pixels back: 0 for black, 1 for white.
TEST_P(CutDefaultE2E, PastedPngIsSavedAsACutFile) {
    ASSERT_TRUE(xdriver::WriteFile(dir + "/PASTED.CUT", "old"));
    ASSERT_NO_FATAL_FAILURE(Start("", kTitle));
    Picture offered = MakePicture(37, 19, 3);
    QImage image = ModeAImage(offered);
    ASSERT_NO_FATAL_FAILURE(Offer(image));
    ASSERT_TRUE(xdriver::Key(window, "Insert"));
    // The display has four planes, so the paste turns Color on: the warning
    // block stands between the status lines and the rule.
    ASSERT_NO_FATAL_FAILURE(ExpectPictureShown(image, 9)) << Diagnostics();
    EXPECT_EQ(xdriver::WindowName(window), kTitle);

    std::vector<std::string> before = Windows();
    ASSERT_NO_FATAL_FAILURE(ChooseMenu(1, 3, 4));  // File, Save As...
    std::string dialog = NewWindow(before);
    ASSERT_FALSE(dialog.empty()) << "the Save As dialog did not appear";
    ASSERT_TRUE(xdriver::Key(dialog, "ctrl+a"));
    ASSERT_TRUE(xdriver::TypeText(dialog, "pasted"));
    ASSERT_TRUE(xdriver::Key(dialog, "Return"));

    // "Replace Existing PASTED.CUT ?": Return takes No, the default.
    std::string question = NewWindow({window, dialog}, "Warning");
    ASSERT_FALSE(question.empty()) << "the replace question did not appear";
    ASSERT_TRUE(xdriver::WaitUntil(
        [&] { return xdriver::WindowName(window) == std::string(kTitle) + " - PASTED.CUT"; },
        kEventMs));
    ASSERT_TRUE(xdriver::Key(question, "Return"));
    ASSERT_TRUE(Gone(question));
    EXPECT_EQ(xdriver::ReadFile(dir + "/PASTED.CUT"), "old");

    // The dialog comes back with the name; Return, then Yes.
    std::string again = NewWindow({window, question});
    ASSERT_FALSE(again.empty()) << "the Save As dialog did not come back";
    ASSERT_TRUE(xdriver::Key(again, "Return"));
    question = NewWindow({window, again}, "Warning");
    ASSERT_FALSE(question.empty()) << "the replace question did not come back";
    ASSERT_TRUE(xdriver::Key(question, "alt+y"));
    ASSERT_TRUE(xdriver::WaitUntil(
        [&] { return xdriver::ReadFile(dir + "/PASTED.CUT").size() > 6; }, kEventMs))
        << Diagnostics();

    xdriver::RunResult dec = Cuttool("decode PASTED.CUT pasted.png");
    ASSERT_EQ(dec.status, 0) << dec.err;
    QImage grey = DecodePng(xdriver::ReadFile(dir + "/pasted.png"));
    ASSERT_EQ(grey.size(), image.size());
    grey = grey.convertToFormat(QImage::Format_Grayscale8);
    int bad = 0;
    for (int y = 0; y < offered.height; ++y)
        for (int x = 0; x < offered.width; ++x)
            bad += grey.constScanLine(y)[x] != (offered.At(x, y) == 0 ? 0 : 1) ? 1 : 0;
    EXPECT_EQ(bad, 0) << "pixels of the saved file differ from the pasted picture";
}

// Closing with a picture asks "Save PIC.CUT ?" in a box captioned "Cut":
// Cancel keeps the window, No closes it without writing.
TEST_P(CutDefaultE2E, ClosingWithAPictureAsksToSave) {
    ASSERT_NO_FATAL_FAILURE(Start("pic", std::string(kTitle) + " - PIC.CUT"));
    const std::string saved = xdriver::ReadFile(dir + "/PIC.CUT");

    ASSERT_NO_FATAL_FAILURE(ChooseMenu(0, 0, 2));  // the control menu: Close
    std::string box = NewWindow({window}, kBoxCaption);
    ASSERT_FALSE(box.empty()) << "no save question when closing";
    ASSERT_TRUE(xdriver::Key(box, "Escape"));
    ASSERT_TRUE(Gone(box));
    EXPECT_TRUE(program->Running());

    ASSERT_NO_FATAL_FAILURE(ChooseMenu(0, 0, 2));
    box = NewWindow({window}, kBoxCaption);
    ASSERT_FALSE(box.empty()) << "no save question the second time";
    ASSERT_TRUE(xdriver::Key(box, "alt+n"));
    EXPECT_EQ(program->Wait(kEventMs), 0) << Diagnostics();
    EXPECT_EQ(xdriver::ReadFile(dir + "/PIC.CUT"), saved);
}

// Noise of black and white that no encoder can pack small: a PNG of it is
// larger than one piece of a clipboard transfer.
QImage Noise(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    uint32_t state = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            state = state * 1103515245u + 12345u;
            image.setPixel(x, y, (state >> 16) & 1 ? kWhite : kBlack);
        }
    return image;
}

// A clipboard owner that takes its time to answer is waited for: the paste
// comes, late.
TEST_P(CutDefaultE2E, ASlowClipboardOwnerIsWaitedFor) {
    ASSERT_NO_FATAL_FAILURE(Start("", kTitle));
    Picture offered = MakePicture(31, 17, 5);
    QImage image = ModeAImage(offered);
    ASSERT_TRUE(image.save(QString::fromStdString(dir + "/slow.png"), "PNG"));
    ASSERT_NO_FATAL_FAILURE(OfferBy(std::make_unique<xdriver::Process>(
        std::vector<std::string>{CLIPBOARD_OWNER, "slow", "1500", dir + "/slow.png"})));
    ASSERT_TRUE(xdriver::Key(window, "Insert"));
    ASSERT_NO_FATAL_FAILURE(ExpectPictureShown(image, 9)) << Diagnostics();
}

// An owner that goes away in the middle of a transfer (a picture larger
// than one piece of it): the paste ends with an error box, and the picture
// that was shown stays, with its title.
TEST_P(CutDefaultE2E, AnOwnerThatVanishesInATransferLeavesThePicture) {
    ASSERT_NO_FATAL_FAILURE(Start("PIC", std::string(kTitle) + " - PIC.CUT"));
    QImage expected = ModeAImage(picture);
    ASSERT_NO_FATAL_FAILURE(ExpectPictureShown(expected, 4));
    ASSERT_TRUE(Noise(2000, 2000).save(QString::fromStdString(dir + "/noise.png"), "PNG"));
    ASSERT_GT(xdriver::ReadFile(dir + "/noise.png").size(), 262144u);
    ASSERT_NO_FATAL_FAILURE(OfferBy(std::make_unique<xdriver::Process>(
        std::vector<std::string>{CLIPBOARD_OWNER, "vanish", dir + "/noise.png"})));
    ASSERT_TRUE(xdriver::Key(window, "Insert"));
    ASSERT_NO_FATAL_FAILURE(Answer("Error", "Return"));
    EXPECT_FALSE(xclipServer->Running());
    EXPECT_EQ(xdriver::WindowName(window), std::string(kTitle) + " - PIC.CUT");
    ASSERT_NO_FATAL_FAILURE(ExpectPictureShown(expected, 4));
    EXPECT_TRUE(program->Running());

    // The same PNG from an owner that stays: it comes in pieces and shows.
    ASSERT_NO_FATAL_FAILURE(OfferBy(std::make_unique<xdriver::Process>(
        std::vector<std::string>{"xclip", "-quiet", "-selection", "clipboard", "-t", "image/png",
                                 "-i", dir + "/noise.png"})));
    ASSERT_TRUE(xdriver::Key(window, "Insert"));
    // The part the window shows.
    Layout layout;
    EXPECT_TRUE(WaitForPicture(Noise(2000, 2000).copy(0, 0, 600, 250), &layout)) << Diagnostics();
}

// The largest picture, 2560 x 32767, goes out with F2 and comes back with
// Ins through transfers in many pieces each way (its BMP is 10 MB: cut the
// owner and xclip the reader, then xclip the owner and cut the reader):
// saved again, it is the file the picture saved as before it left, byte
// for byte. Its PNG is read out too.
TEST_P(CutDefaultE2E, TheLargestPictureGoesOutAndComesBackThroughXclip) {
    xdriver::RunResult made = Cuttool("sample --width 2560 --height 32767 BIG.CUT");
    ASSERT_EQ(made.status, 0) << made.err;
    ASSERT_NO_FATAL_FAILURE(Start("BIG", std::string(kTitle) + " - BIG.CUT"));
    ASSERT_NO_FATAL_FAILURE(SaveAs("before"));
    ASSERT_TRUE(xdriver::WaitUntil(
        [&] { return xdriver::ReadFile(dir + "/BEFORE.CUT").size() > 32767u * 2; }, kEventMs));

    ASSERT_TRUE(xdriver::Key(window, "F2"));
    auto read = [&](const char* type) {
        xdriver::RunResult r;
        xdriver::WaitUntil(
            [&] {
                if (ClipboardTargets().find(type) == std::string::npos)
                    return false;
                r = xdriver::Run({"xclip", "-selection", "clipboard", "-t", type, "-o"}, 30000);
                return r.status == 0 && !r.out.empty();
            },
            kEventMs);
        return r.out;
    };
    const std::string png = read("image/png");
    ASSERT_TRUE(xdriver::WriteFile(dir + "/big.png", png));
    EXPECT_EQ(QImageReader(QString::fromStdString(dir + "/big.png")).size(), QSize(2560, 32767));
    const std::string bmp = read("image/bmp");
    ASSERT_GT(bmp.size(), 2560u * 32767u / 8u) << Diagnostics();
    ASSERT_TRUE(xdriver::WriteFile(dir + "/big.bmp", bmp));

    ASSERT_NO_FATAL_FAILURE(OfferBy(std::make_unique<xdriver::Process>(std::vector<std::string>{
        "xclip", "-quiet", "-selection", "clipboard", "-t", "image/bmp", "-i", dir + "/big.bmp"})));
    ASSERT_TRUE(xdriver::Key(window, "Insert"));
    ASSERT_NO_FATAL_FAILURE(SaveAs("after"));
    ASSERT_TRUE(xdriver::WaitUntil(
        [&] {
            return xdriver::ReadFile(dir + "/AFTER.CUT") == xdriver::ReadFile(dir + "/BEFORE.CUT");
        },
        30000))
        << "the picture that came back is not the one that went out\n"
        << Diagnostics();
}

// A save ended by a signal in the middle leaves the name as it was or the
// whole new file, never part of one: ended with SIGTERM, nothing else is
// left in the folder; killed outright, nothing else under a name a user
// sees. (The save of this picture takes some 30 ms: the signal comes a few
// milliseconds after the Yes that starts it, at several moments.)
TEST_P(CutDefaultE2E, ASaveEndedInTheMiddleLeavesTheNameWhole) {
    xdriver::RunResult made = Cuttool("sample --width 2560 --height 32767 BIG.CUT");
    ASSERT_EQ(made.status, 0) << made.err;
    for (const auto& [sig, delayMs] :
         {std::pair<int, int>{SIGTERM, 5}, {SIGTERM, 20}, {SIGKILL, 5}, {SIGKILL, 20}}) {
        SCOPED_TRACE(std::string(sig == SIGTERM ? "SIGTERM" : "SIGKILL") + " after " +
                     std::to_string(delayMs) + " ms");
        ASSERT_TRUE(xdriver::WriteFile(dir + "/OLD.CUT", "old"));
        ASSERT_NO_FATAL_FAILURE(Start("BIG", std::string(kTitle) + " - BIG.CUT"));
        ASSERT_NO_FATAL_FAILURE(SaveAs("old"));
        std::string question = NewWindow({window}, "Warning");
        ASSERT_FALSE(question.empty()) << "the replace question did not appear";
        ASSERT_TRUE(xdriver::Key(question, "alt+y"));
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        kill(program->pid(), sig);
        program->Wait(kEventMs);
        program.reset();
        const std::string now = xdriver::ReadFile(dir + "/OLD.CUT");
        if (now != "old") {
            xdriver::RunResult info = Cuttool("info OLD.CUT");
            EXPECT_EQ(info.status, 0) << info.out << info.err;
            EXPECT_NE(info.out.find("rows read: 32767"), std::string::npos) << info.out;
        }
        for (const std::string& name : LeftBehind({"OLD.CUT", "BIG.CUT"})) {
            EXPECT_TRUE(sig == SIGKILL && name[0] == '.') << "left behind: " << name;
            std::filesystem::remove(dir + "/" + name);
        }
    }
}

// Two instances saving one name at the same time: the name ends up holding
// one of the two files whole, and no temporary file stays.
TEST_P(CutDefaultE2E, TwoInstancesSavingOneNameLeaveOneWholeFile) {
    for (const char* args :
         {"sample --width 2560 --height 20000 A.CUT", "sample --width 2000 --height 30000 B.CUT"}) {
        xdriver::RunResult made = Cuttool(args);
        ASSERT_EQ(made.status, 0) << made.err;
    }
    ASSERT_NO_FATAL_FAILURE(Start("A", std::string(kTitle) + " - A.CUT"));
    std::unique_ptr<xdriver::Process> first = std::move(program);
    std::string firstWindow = window;
    ASSERT_NO_FATAL_FAILURE(Start("B", std::string(kTitle) + " - B.CUT"));
    std::string secondWindow = window;
    // Apart, in two corners, so that each shows its own menu bar.
    ASSERT_TRUE(xdriver::MoveWindow(firstWindow, 0, 0, kEventMs));
    ASSERT_TRUE(xdriver::MoveWindow(secondWindow, 640, 520, kEventMs));
    // Each saved alone first: what each writes.
    auto written = [&](const char* name) {
        return xdriver::WaitUntil([&] { return xdriver::ReadFile(dir + "/" + name).size() > 6u; },
                                  kEventMs);
    };
    ASSERT_NO_FATAL_FAILURE(SaveAs("b1"));
    ASSERT_TRUE(written("B1.CUT"));
    std::swap(program, first);
    window = firstWindow;
    ASSERT_NO_FATAL_FAILURE(SaveAs("a1"));
    ASSERT_TRUE(written("A1.CUT"));
    const std::string a = xdriver::ReadFile(dir + "/A1.CUT");
    const std::string b = xdriver::ReadFile(dir + "/B1.CUT");
    ASSERT_NE(a, b);

    // Then both onto SAME.CUT, which exists: Yes to each question in turn.
    ASSERT_TRUE(xdriver::WriteFile(dir + "/SAME.CUT", "old"));
    ASSERT_NO_FATAL_FAILURE(SaveAs("same"));
    std::string firstQuestion = NewWindow({window}, "Warning");
    ASSERT_FALSE(firstQuestion.empty());
    std::swap(program, first);
    window = secondWindow;
    ASSERT_NO_FATAL_FAILURE(SaveAs("same"));
    std::string secondQuestion = NewWindow({window}, "Warning");
    ASSERT_FALSE(secondQuestion.empty());
    ASSERT_TRUE(xdriver::Key(firstQuestion, "alt+y"));
    ASSERT_TRUE(xdriver::Key(secondQuestion, "alt+y"));
    ASSERT_TRUE(xdriver::WaitUntil(
        [&] {
            const std::string same = xdriver::ReadFile(dir + "/SAME.CUT");
            return same == a || same == b;
        },
        kEventMs));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const std::string same = xdriver::ReadFile(dir + "/SAME.CUT");
    EXPECT_TRUE(same == a || same == b) << "SAME.CUT holds " << same.size() << " bytes";
    EXPECT_EQ(LeftBehind({"A.CUT", "B.CUT", "A1.CUT", "B1.CUT", "SAME.CUT"}),
              std::vector<std::string>{});
    first->Stop();
}

// On Wayland the programs show their windows through XWayland: a Wayland
// platform asked for, which this build lacks (or whose compositor does not
// answer), ends with one line that says so and names the X display that
// would serve.
TEST_P(CutDefaultE2E, AWaylandPlatformEndsWithALinePointingToXWayland) {
    const std::string display = std::getenv("DISPLAY");
    xdriver::RunResult r = xdriver::Run(
        {"env", "QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=wayland-e2e", CUT_EXE}, 20000);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("XWayland"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("leave QT_QPA_PLATFORM unset"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\"" + display + "\""), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Default, CutDefaultE2E, ::testing::Values("ega"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });

}  // namespace
