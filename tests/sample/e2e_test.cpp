// The real sample program in a real X server, driven with real input
// events: a menu chosen by a click and by its accelerator reaches the
// program; the bitmap it copies is read by another program (xclip) with
// exactly its pixels; a PNG another program offers is pasted as a bitmap of
// the emulated display's format with the expected bits; a screenshot shows
// the painted bitmap where it was drawn, in the palette's colours.
//
// Skipped only when DISPLAY is unset; with a display every fault fails.
#include <QBuffer>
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

struct PasteLine {
    int width = 0, height = 0, widthBytes = 0, planes = 0, bitsPixel = 0;
    long count = -1;
    std::vector<BYTE> bits;
};

bool ParsePaste(const std::string& line, PasteLine* p) {
    std::istringstream in(line);
    std::string word, hex;
    if (!(in >> word) || word != "paste")
        return false;
    if (!(in >> p->width >> p->height >> p->widthBytes >> p->planes >> p->bitsPixel >> p->count))
        return false;
    in >> hex;
    if (hex.size() % 2 != 0)
        return false;
    p->bits.clear();
    for (size_t i = 0; i < hex.size(); i += 2)
        p->bits.push_back(static_cast<BYTE>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return true;
}

class SampleE2E : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        if (!xdriver::HaveDisplay())
            GTEST_SKIP() << "DISPLAY is not set: no X server to drive";
        for (const char* tool : {"xdotool", "xclip", "import"})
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
        if (program && !programMayEnd) {
            EXPECT_TRUE(program->Running()) << "the sample ended during the test\n"
                                            << Diagnostics();
        }
        if (program)
            program->Stop();
        if (xclipServer)
            xclipServer->Stop();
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

    // Has xclip offer `picture` as a PNG, presses Ins in the program, and
    // reads the paste's line from the log.
    void OfferAndPaste(const QImage& picture, PasteLine* paste) {
        std::string file = dir + "/offered.png";
        ASSERT_TRUE(picture.save(QString::fromStdString(file), "PNG"));
        // xclip serves the selection in the foreground until it is stopped.
        if (xclipServer)
            xclipServer->Stop();
        xclipServer = std::make_unique<xdriver::Process>(std::vector<std::string>{
            "xclip", "-quiet", "-selection", "clipboard", "-t", "image/png", "-i", file});
        ASSERT_TRUE(xclipServer->started());
        ASSERT_TRUE(xdriver::WaitUntil(
            [] {
                xdriver::RunResult t =
                    xdriver::Run({"xclip", "-selection", "clipboard", "-t", "TARGETS", "-o"}, 3000);
                return t.status == 0 && t.out.find("image/png") != std::string::npos;
            },
            kEventMs))
            << "xclip did not take the clipboard";

        size_t skip = Lines().size();
        ASSERT_TRUE(xdriver::Key(window, "Insert"));
        ASSERT_TRUE(WaitForLine(Is("command 1030"), skip)) << Diagnostics();
        std::string line;
        ASSERT_TRUE(WaitForLine([](const std::string& l) { return l.rfind("paste ", 0) == 0; },
                                skip, &line))
            << Diagnostics();
        ASSERT_NE(line, "paste failed") << Diagnostics();
        ASSERT_TRUE(ParsePaste(line, paste)) << line;
    }

    DisplayInfo display;
    std::string dir, log, window;
    std::unique_ptr<xdriver::Process> program, xclipServer;
    xdriver::Geometry geometry;
    int clientWidth = 0, clientHeight = 0, menuHeight = 0;
    bool programMayEnd = false;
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

// Copy chosen with a real click on the menu: the program gets the command,
// and xclip reads its bitmap as a PNG with exactly the pattern's pixels.
TEST_P(SampleE2E, ClickedCopyIsReadByXclipPixelForPixel) {
    size_t skip = Lines().size();
    std::string popup = OpenMenuByClick(1);
    ASSERT_FALSE(popup.empty()) << "no menu opened\n" << Diagnostics();
    ASSERT_TRUE(ClickMenuRow(popup, 0, 4));
    ASSERT_TRUE(WaitForLine(Is("command 1040"), skip)) << Diagnostics();
    ASSERT_TRUE(WaitForLine(Is("copy done"), skip)) << Diagnostics();
    EXPECT_TRUE(WaitForLine(Is("initmenu"), skip));

    xdriver::RunResult png =
        xdriver::Run({"xclip", "-selection", "clipboard", "-t", "image/png", "-o"}, 15000);
    ASSERT_EQ(png.status, 0) << png.err;
    QImage image;
    ASSERT_TRUE(image.loadFromData(reinterpret_cast<const uchar*>(png.out.data()),
                                   static_cast<int>(png.out.size()), "PNG"));
    EXPECT_EQ(image.width(), PATTERN_WIDTH);
    EXPECT_EQ(image.height(), PATTERN_HEIGHT);
    EXPECT_TRUE(ShowsPattern(image.convertToFormat(QImage::Format_RGB32), 0, 0, display));
}

// Copy by its accelerator, a real F2 key press; the clipboard offers PNG and
// BMP, and both hold the pattern.
TEST_P(SampleE2E, AcceleratorCopyOffersPngAndBmp) {
    size_t skip = Lines().size();
    ASSERT_TRUE(xdriver::Key(window, "F2"));
    ASSERT_TRUE(WaitForLine(Is("command 1040"), skip)) << Diagnostics();
    ASSERT_TRUE(WaitForLine(Is("copy done"), skip)) << Diagnostics();

    xdriver::RunResult targets =
        xdriver::Run({"xclip", "-selection", "clipboard", "-t", "TARGETS", "-o"}, 15000);
    ASSERT_EQ(targets.status, 0) << targets.err;
    EXPECT_NE(targets.out.find("image/png"), std::string::npos) << targets.out;
    EXPECT_NE(targets.out.find("image/bmp"), std::string::npos) << targets.out;
    for (const char* type : {"image/png", "image/bmp"}) {
        SCOPED_TRACE(type);
        xdriver::RunResult r =
            xdriver::Run({"xclip", "-selection", "clipboard", "-t", type, "-o"}, 15000);
        ASSERT_EQ(r.status, 0) << r.err;
        QImage image;
        ASSERT_TRUE(image.loadFromData(reinterpret_cast<const uchar*>(r.out.data()),
                                       static_cast<int>(r.out.size())));
        EXPECT_TRUE(ShowsPattern(image.convertToFormat(QImage::Format_RGB32), 0, 0, display));
    }
}

// A PNG that xclip puts on the clipboard, pasted with a real Ins key press,
// becomes a bitmap of the emulated display's format with the expected bits,
// and the screen shows it where the program paints it.
TEST_P(SampleE2E, PngFromXclipIsPastedInTheDisplayFormat) {
    QImage picture(PATTERN_WIDTH, PATTERN_HEIGHT, QImage::Format_RGB32);
    for (int y = 0; y < PATTERN_HEIGHT; ++y)
        for (int x = 0; x < PATTERN_WIDTH; ++x)
            picture.setPixel(x, y, PaletteColor(display, PatternIndex(x, y, display.colors)));
    size_t skip = Lines().size();
    PasteLine paste;
    ASSERT_NO_FATAL_FAILURE(OfferAndPaste(picture, &paste));
    EXPECT_EQ(paste.width, PATTERN_WIDTH);
    EXPECT_EQ(paste.height, PATTERN_HEIGHT);
    EXPECT_EQ(paste.planes, display.planes);
    EXPECT_EQ(paste.bitsPixel, display.bitsPixel);
    EXPECT_EQ(paste.widthBytes, RowBytes(PATTERN_WIDTH, display.bitsPixel));
    EXPECT_EQ(paste.count, static_cast<long>(paste.bits.size()));
    EXPECT_EQ(paste.bits, PatternBits(display));

    // The repaint after the paste shows the pasted picture beside the pattern.
    ASSERT_TRUE(WaitForLine(Is("paint"), skip));
    QImage shot;
    EXPECT_TRUE(xdriver::WaitUntil(
        [&] {
            return xdriver::Screenshot(window, &shot) &&
                   ShowsPattern(shot, PASTE_X, menuHeight + PICTURE_Y, display);
        },
        kEventMs))
        << ShowsPattern(shot, PASTE_X, menuHeight + PICTURE_Y, display).message();
}

// A picture off the palette, offered by xclip, is mapped by the display's
// rule: luminance threshold, nearest palette colour, grey level.
TEST_P(SampleE2E, OffPalettePngIsMappedByTheDisplayRule) {
    ForeignPicture foreign = MakeForeignPicture(display);
    PasteLine paste;
    ASSERT_NO_FATAL_FAILURE(OfferAndPaste(foreign.image, &paste));
    EXPECT_EQ(paste.width, foreign.image.width());
    EXPECT_EQ(paste.height, foreign.image.height());
    EXPECT_EQ(paste.planes, display.planes);
    EXPECT_EQ(paste.bitsPixel, display.bitsPixel);
    EXPECT_EQ(paste.bits, PackIndices(foreign.indices, display.planes, display.bitsPixel));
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

// The appended system menu item, chosen by clicking the control-menu button
// and then the item, reaches the window procedure as WM_SYSCOMMAND.
TEST_P(SampleMenusE2E, SystemMenuItemByClick) {
    size_t skip = Lines().size();
    std::string popup = OpenMenuByClick(0);
    ASSERT_FALSE(popup.empty()) << "no system menu opened\n" << Diagnostics();
    // Close, then Mark (the separator draws no text row of its own height):
    // the last row of text is the appended item.
    ASSERT_TRUE(ClickMenuRow(popup, 1, 2));
    ASSERT_TRUE(WaitForLine(Is("syscommand 200"), skip)) << Diagnostics();
}

// Close on the system menu, chosen by clicks, ends the program through its
// own loop with exit status 0.
TEST_P(SampleMenusE2E, SystemMenuCloseEndsTheProgram) {
    programMayEnd = true;
    std::string popup = OpenMenuByClick(0);
    ASSERT_FALSE(popup.empty()) << "no system menu opened\n" << Diagnostics();
    ASSERT_TRUE(ClickMenuRow(popup, 0, 2));
    EXPECT_EQ(program->Wait(kEventMs), 0) << Diagnostics();
    std::vector<std::string> lines = Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "quit");
}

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
