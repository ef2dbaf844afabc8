// Loading CUT files into the picture buffer and saving the picture, through
// ReadCutFile and WriteCutFile inside the running program: every failure
// with its message and the state it leaves, the buffer's layout, a save and
// reload that gives back the pixel values, and saves that lose nothing.
#include <sys/stat.h>
#include <unistd.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <cstring>
#include <deque>
#include <filesystem>
#include <set>

#include "cutrows.h"
#include "cuttest.h"
#include "kernel/testhooks.h"

using namespace cuttest;
namespace fs = std::filesystem;

namespace {

class LoadSaveTest : public CutTest {
  protected:
    // Loads a file as the shell does: the name in currentFileName first.
    int16_t Load(const char* name) {
        lstrcpy(currentFileName, name);
        return ReadCutFile(currentFileName);
    }
    int16_t Save(const char* name) {
        lstrcpy(previousFileName, currentFileName);
        lstrcpy(currentFileName, name);
        return WriteCutFile(currentFileName);
    }
    // The buffer a load of rows should leave under the current mode.
    std::vector<uint8_t> Expected(const std::vector<std::vector<uint8_t>>& rows) {
        std::vector<std::vector<uint8_t>> mapped = rows;
        for (auto& row : mapped)
            for (uint8_t& v : row)
                v = Mapped(v, static_cast<WORD>(convMode), display.colors);
        return PackedRows(mapped, display.bitsPixel, GlobalSize(hPicture));
    }
    // The names in the scratch directory.
    std::set<std::string> Entries() {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path()))
            names.insert(e.path().filename().string());
        return names;
    }
    // Pixels 0 and 1 at random: literals, so that the file stays large
    // under any mode.
    static std::vector<std::vector<uint8_t>> RandomBits(int width, int height, unsigned seed) {
        std::vector<std::vector<uint8_t>> rows = ztest::MakePicture(width, height, seed);
        for (auto& row : rows)
            for (uint8_t& v : row)
                v = static_cast<uint8_t>(v & 0x80 ? 1 : 0);
        return rows;
    }
    // Inside a step: no picture, the title alone, the default name.
    void ExpectNoPicture() {
        EXPECT_EQ(hPicture, 0);
        EXPECT_EQ(picWidth, 0);
        EXPECT_EQ(picHeight, 0);
        EXPECT_EQ(Title(), "Zendry Cut File Utility");
        EXPECT_STREQ(currentFileName, "CUT.CUT");
    }
};

// A picture of 1000 x 600: rows cross the 64 KB boundaries of the buffer
// on every display.
TEST_F(LoadSaveTest, LoadPacksEveryRowAtTheDisplaysDepth) {
    std::vector<std::vector<uint8_t>> rows = ztest::MakePicture(1000, 600, 7);
    WriteCut("big.cut", rows);
    int16_t result = -1;
    LONG formula = 0;
    std::vector<uint8_t> bytes, want;
    HCURSOR before = 0, after = 0;
    Run({[&] {
        before = zt::CurrentCursor();
        result = Load("BIG.CUT");
        after = zt::CurrentCursor();
        formula = PictureBufferSize(1);
        bytes = PictureBytes();
        want = Expected(rows);
    }});
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(picWidth, 1000);
    EXPECT_EQ(picHeight, 600);
    EXPECT_EQ(picBitsPerPixel, display.bitsPixel);
    EXPECT_EQ(picPlanes, display.planes);
    EXPECT_EQ(deviceColors, display.colors);
    EXPECT_EQ(formula, (1015 / (8 / display.bitsPixel)) * 600);
    EXPECT_GE(static_cast<LONG>(bytes.size()), formula);
    EXPECT_TRUE(bytes == want) << "the buffer differs from the packed rows";
    EXPECT_EQ(after, before);
    EXPECT_STREQ(currentFileName, "BIG.CUT");
}

// A large file's rows on the band threads: under each mode and setting,
// with rows short, of odd length and longer than the width, the buffer
// holds the bytes the row loop on one thread gives; a file that ends
// inside a row or holds a byte count above the limit shows the same
// message and leaves no picture; the picture saved again is the file one
// thread writes.
TEST_F(LoadSaveTest, TheBandThreadsLoadWhatOneThreadLoads) {
    std::vector<std::vector<uint8_t>> rows = ztest::MakePicture(2560, 400, 5);
    for (size_t y = 0; y < rows.size(); y += 7)
        rows[y].resize((y * 131) % 2560);                         // short, often of odd length
    std::vector<uint8_t> file = ztest::MakeCut(1999, 400, rows);  // many cut to the width
    ztest::WriteBytes("whole.cut", file);
    ztest::WriteBytes("short.cut", std::vector<uint8_t>(file.begin(), file.end() - 100));
    std::vector<uint8_t> tooLong = ztest::MakeCut(
        1999, 400, std::vector<std::vector<uint8_t>>(rows.begin(), rows.begin() + 250));
    tooLong.insert(tooLong.end(), {0x01, 0x0A});
    tooLong.insert(tooLong.end(), 2561, 1);
    ztest::WriteBytes("long.cut", tooLong);
    struct Seen {
        int16_t result;
        std::vector<uint8_t> bytes;
        std::vector<std::string> boxes;
        int16_t width, height;
    };
    const LONG minimum = cutRowsMinimumPixels;
    auto load = [&](const char* name, bool bands) {
        cutRowsMinimumPixels = bands ? 1 : 0x7FFFFFFF;
        cutPieceBytes = bands ? 4099 : CUT_PIECE_MAX;
        SetBandThreads(bands ? 4 : 1);
        boxes.clear();
        Seen s;
        s.result = Load(name);
        s.bytes = hPicture != 0 ? PictureBytes() : std::vector<uint8_t>{};
        s.boxes = BoxTexts();
        s.width = picWidth;
        s.height = picHeight;
        return s;
    };
    Run({[&] {
        for (WORD setting : {IDM_MONOCHROME, IDM_COLOR}) {
            for (WORD mode : {IDM_MODEA, IDM_MODEB, IDM_MODEC}) {
                for (const char* name : {"WHOLE.CUT", "SHORT.CUT", "LONG.CUT"}) {
                    SCOPED_TRACE(testing::Message()
                                 << name << ", mode " << mode << ", setting " << setting);
                    colorSetting = setting;
                    convMode = mode;
                    const Seen one = load(name, false);
                    const Seen many = load(name, true);
                    EXPECT_EQ(many.result, one.result);
                    EXPECT_EQ(many.boxes, one.boxes);
                    EXPECT_EQ(many.width, one.width);
                    EXPECT_EQ(many.height, one.height);
                    EXPECT_TRUE(many.bytes == one.bytes) << "the buffers differ";
                    EXPECT_EQ(one.result, std::string(name) == "WHOLE.CUT" ? 1 : 0);
                }
                // A large picture saved while the band threads may read
                // is written as on one thread.
                std::vector<uint8_t> saved[2];
                for (bool bands : {false, true}) {
                    load("WHOLE.CUT", bands);
                    boxes.clear();
                    EXPECT_EQ(Save("SAVED.CUT"), 1) << "bands " << bands;
                    EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
                    saved[bands] = ztest::ReadBytes("SAVED.CUT");
                    fs::remove("SAVED.CUT");
                }
                EXPECT_GT(saved[0].size(), 400u * 2);
                EXPECT_TRUE(saved[1] == saved[0]) << "the saved files differ";
            }
        }
        cutRowsMinimumPixels = minimum;
        cutPieceBytes = CUT_PIECE_MAX;
        SetBandThreads(0);
    }});
}

// Under Color the buffer has room for every plane; the load fills the
// first picHeight rows and leaves the rest zero.
TEST_F(LoadSaveTest, LoadUnderColorSizesTheBufferForEveryPlane) {
    std::vector<std::vector<uint8_t>> rows = ztest::MakePicture(640, 200, 3);
    WriteCut("pic.cut", rows);
    LONG size = 0;
    std::vector<uint8_t> bytes, want;
    Run({[&] {
        colorSetting = IDM_COLOR;
        Load("PIC.CUT");
        size = static_cast<LONG>(GlobalSize(hPicture));
        bytes = PictureBytes();
        want = Expected(rows);
    }});
    int perByte = 8 / display.bitsPixel;
    EXPECT_GE(size, (655 / perByte) * display.planes * 200);
    EXPECT_TRUE(bytes == want);
}

// A record that expands to fewer pixels than the width takes only its own
// bytes and moves every later row up; one that expands to more is cut to
// the width. Records after the header's height are not read.
TEST_F(LoadSaveTest, RowsKeepTheLengthTheirRecordsGiveUpToTheWidth) {
    std::vector<std::vector<uint8_t>> records = {
        {5, 5, 5},                      // short
        std::vector<uint8_t>(40, 9),    // long: 40 pixels for a width of 20
        std::vector<uint8_t>(20, 1),    // whole
        {},                             // empty
        std::vector<uint8_t>(20, 7),    // whole
        std::vector<uint8_t>(2560, 3),  // as long as a record can be
    };
    std::vector<uint8_t> file = ztest::MakeCut(20, 6, records);
    // One record too many and bytes after it: not read.
    std::vector<uint8_t> extra = ztest::MakeCut(20, 1, {{1, 2, 3}});
    file.insert(file.end(), extra.begin() + 6, extra.end());
    file.insert(file.end(), {0xFF, 0xFF, 0x01});
    ztest::WriteBytes("rows.cut", file);
    std::vector<uint8_t> bytes, want;
    int16_t result = 0;
    Run({[&] {
        result = Load("ROWS.CUT");
        std::vector<std::vector<uint8_t>> kept = records;
        kept[1].resize(20);
        kept[5].resize(20);
        bytes = PictureBytes();
        want = Expected(kept);
    }});
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(bytes, want);
}

// Every failure of a load: its message, and no picture afterwards, also
// when one was loaded before.
TEST_F(LoadSaveTest, EachLoadFailureShowsItsMessageAndLeavesNoPicture) {
    auto header = [](uint16_t w, uint16_t h) {
        return std::vector<uint8_t>{static_cast<uint8_t>(w),
                                    static_cast<uint8_t>(w >> 8),
                                    static_cast<uint8_t>(h),
                                    static_cast<uint8_t>(h >> 8),
                                    0,
                                    0};
    };
    auto with = [](std::vector<uint8_t> a, std::vector<uint8_t> b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    std::vector<uint8_t> twoRows = ztest::MakeCut(8, 2, {{1, 2, 3, 4, 5, 6, 7, 8}, {0}});
    std::vector<uint8_t> oneOfTwo = ztest::MakeCut(8, 2, {{1, 2, 3, 4, 5, 6, 7, 8}});
    std::vector<uint8_t> shortRecord(twoRows.begin(), twoRows.end() - 1);
    std::vector<uint8_t> halfCount(oneOfTwo);
    halfCount.push_back(3);
    struct Case {
        const char* what;
        const char* name;
        std::vector<uint8_t> bytes;  // the content of FILE.CUT
        const char* message;
    };
    const std::vector<Case> cases = {
        {"a wildcard in the name", "A*.CUT", {}, "Invalid Filename"},
        {"a missing file", "NONE.CUT", {}, "File Not Found"},
        {"an empty file", "FILE.CUT", {}, "Not A Valid Cut File"},
        {"one byte", "FILE.CUT", {8}, "Not A Valid Cut File"},
        {"five bytes", "FILE.CUT", {8, 0, 2, 0, 0}, "Not A Valid Cut File"},
        {"fewer records than rows", "FILE.CUT", oneOfTwo, "Error Reading File"},
        {"a record shorter than its count", "FILE.CUT", shortRecord, "Error Reading File"},
        {"half a byte count", "FILE.CUT", halfCount, "Error Reading File"},
        {"a byte count above 2560", "FILE.CUT", with(header(8, 1), {0x01, 0x0A, 0x00}),
         "Error Reading File"},
        {"width 0", "FILE.CUT", with(header(0, 1), {2, 0, 0, 0}), "Not A Valid Cut File"},
        {"width 2561", "FILE.CUT", with(header(2561, 1), {2, 0, 0, 0}), "Not A Valid Cut File"},
        {"width -1", "FILE.CUT", with(header(0xFFFF, 1), {2, 0, 0, 0}), "Not A Valid Cut File"},
        {"height 0", "FILE.CUT", header(8, 0), "Not A Valid Cut File"},
        {"height 32768", "FILE.CUT", header(8, 0x8000), "Not A Valid Cut File"},
        {"height -1", "FILE.CUT", header(8, 0xFFFF), "Not A Valid Cut File"},
    };
    WriteCut("good.cut", ztest::MakePicture(30, 4, 1));
    struct Seen {
        int16_t result;
        bool noPicture;
        std::string title, name;
        std::vector<zt::MessageBoxCall> boxes;
        bool cursorBack;
    };
    std::vector<Seen> seen;
    Run({[&] {
        for (const Case& c : cases) {
            fs::remove("FILE.CUT");
            if (std::strcmp(c.name, "FILE.CUT") == 0)
                ztest::WriteBytes("FILE.CUT", c.bytes);
            boxes.clear();
            EXPECT_EQ(Load("GOOD.CUT"), 1);
            SetTitle(currentFileName);
            boxes.clear();
            HCURSOR before = zt::CurrentCursor();
            Seen s;
            s.result = Load(c.name);
            s.noPicture = hPicture == 0 && picWidth == 0 && picHeight == 0;
            s.title = Title();
            s.name = currentFileName;
            s.boxes = boxes;
            s.cursorBack = zt::CurrentCursor() == before;
            seen.push_back(s);
        }
    }});
    ASSERT_EQ(seen.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const Seen& s = seen[i];
        EXPECT_EQ(s.result, 0);
        EXPECT_TRUE(s.noPicture);
        EXPECT_EQ(s.title, "Zendry Cut File Utility");
        EXPECT_EQ(s.name, "CUT.CUT");
        ASSERT_EQ(s.boxes.size(), 1u);
        EXPECT_EQ(s.boxes[0].text, cases[i].message);
        EXPECT_EQ(s.boxes[0].caption, "Error");
        EXPECT_EQ(s.boxes[0].style, MB_OK | MB_ICONEXCLAMATION);
        EXPECT_EQ(s.boxes[0].owner, hwndMain);
        EXPECT_TRUE(s.cursorBack);
    }
}

TEST_F(LoadSaveTest, LoadWithoutMemoryForThePicture) {
    WriteCut("big.cut", ztest::MakePicture(640, 200, 2));
    int16_t result = -1;
    Run({[&] {
        Load("BIG.CUT");
        SetTitle(currentFileName);
        zt::SetGlobalCeiling(1000);
        result = Load("BIG.CUT");
        zt::SetGlobalCeiling(0x40000000);
        ExpectNoPicture();
    }});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Not Enough Memory"});
}

// A save writes the header with a reserved word of 0 and every row's pixel
// values as the buffer holds them; loaded again the buffer is the same.
TEST_F(LoadSaveTest, SaveAndReloadGiveBackThePixelValues) {
    std::vector<std::vector<uint8_t>> rows = ztest::MakePicture(77, 13, 5);
    WriteCut("pic.cut", rows);
    std::vector<WORD> modes = {IDM_MODEA, IDM_MODEC};
    if (display.bitsPixel == 8)
        modes.push_back(IDM_MODEB);  // 256 colours: the values themselves
    struct Seen {
        int16_t saved = 0;
        bool cursorBack = false;
        std::vector<uint8_t> first, again;
    };
    std::vector<Seen> seen(modes.size());
    Run({[&] {
        for (size_t m = 0; m < modes.size(); ++m) {
            std::string out = "OUT" + std::to_string(m) + ".CUT";
            convMode = static_cast<int16_t>(modes[m]);
            Load("PIC.CUT");
            seen[m].first = PictureBytes();
            HCURSOR before = zt::CurrentCursor();
            seen[m].saved = Save(out.c_str());
            seen[m].cursorBack = zt::CurrentCursor() == before;
            // Mode C takes 0 and 1 as 0: the saved values come back under Mode A.
            if (modes[m] == IDM_MODEC)
                convMode = IDM_MODEA;
            Load(out.c_str());
            seen[m].again = PictureBytes();
        }
    }});
    EXPECT_TRUE(boxes.empty());
    for (size_t m = 0; m < modes.size(); ++m) {
        SCOPED_TRACE(modes[m]);
        EXPECT_EQ(seen[m].saved, 1);
        EXPECT_TRUE(seen[m].cursorBack);
        CutContent out = ReadCut("OUT" + std::to_string(m) + ".CUT");
        ASSERT_TRUE(out.ok);
        EXPECT_EQ(out.width, 77);
        EXPECT_EQ(out.height, 13);
        EXPECT_EQ(out.reserved, 0);
        ASSERT_EQ(out.rows.size(), rows.size());
        for (size_t y = 0; y < rows.size(); ++y) {
            std::vector<uint8_t> want = rows[y];
            for (uint8_t& v : want)
                v = Mapped(v, modes[m], display.colors);
            EXPECT_TRUE(out.rows[y] == want) << "row " << y;
        }
        EXPECT_TRUE(seen[m].again == seen[m].first);
    }
}

// On a display of one bit per pixel a saved file holds 0 and 1: under Mode
// C, which only takes values from 128 up, it loads as nothing but zeros.
TEST_F(LoadSaveTest, OneBitFileUnderModeCIsBlank) {
    if (display.bitsPixel != 1)
        GTEST_SKIP() << "one bit per pixel only";
    WriteCut("pic.cut", ztest::MakePicture(50, 6, 9));
    std::vector<uint8_t> reloaded;
    Run({[&] {
        Load("PIC.CUT");
        Save("OUT.CUT");
        convMode = IDM_MODEC;
        Load("OUT.CUT");
        reloaded = PictureBytes();
    }});
    ASSERT_FALSE(reloaded.empty());
    EXPECT_EQ(reloaded, std::vector<uint8_t>(reloaded.size(), 0));
}

TEST_F(LoadSaveTest, SaveFailuresAndTheRefusedReplace) {
    WriteCut("pic.cut", ztest::MakePicture(40, 5, 4));
    ztest::WriteBytes("KEEP.CUT", {1, 2, 3});
    int16_t noPicture = -1, badName = -1, noDir = -1, refused = -1;
    std::string nameAfterBadName, nameAfterRefusal;
    std::vector<std::vector<zt::MessageBoxCall>> seen;
    Run({[&] {
        noPicture = Save("NEW.CUT");
        seen.push_back(boxes);
        boxes.clear();
        Load("PIC.CUT");
        lstrcpy(currentFileName, "PIC.CUT");
        badName = Save("BAD*.CUT");
        nameAfterBadName = currentFileName;
        seen.push_back(boxes);
        boxes.clear();
        noDir = Save("NODIR\\NEW.CUT");
        seen.push_back(boxes);
        boxes.clear();
        answers = {IDNO};
        refused = Save("KEEP.CUT");
        nameAfterRefusal = currentFileName;
        seen.push_back(boxes);
    }});
    EXPECT_EQ(noPicture, 0);
    ASSERT_EQ(seen[0].size(), 1u);
    EXPECT_EQ(seen[0][0].text, "Not A Valid Cut File");

    EXPECT_EQ(badName, 0);
    EXPECT_EQ(nameAfterBadName, "PIC.CUT");
    ASSERT_EQ(seen[1].size(), 1u);
    EXPECT_EQ(seen[1][0].text, "Invalid Filename");

    EXPECT_EQ(noDir, 0);
    ASSERT_EQ(seen[2].size(), 1u);
    EXPECT_EQ(seen[2][0].text, "File Not Found");

    EXPECT_EQ(refused, 2);
    ASSERT_EQ(seen[3].size(), 1u);
    EXPECT_EQ(seen[3][0].text, "Replace Existing KEEP.CUT ?");
    EXPECT_EQ(seen[3][0].caption, "Warning");
    EXPECT_EQ(seen[3][0].style, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    EXPECT_EQ(nameAfterRefusal, "KEEP.CUT");
    EXPECT_EQ(ztest::ReadBytes("KEEP.CUT"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_FALSE(ztest::Exists("NEW.CUT"));
    EXPECT_EQ(Entries(), (std::set<std::string>{"pic.cut", "KEEP.CUT"}));
    // The picture is as it was.
    EXPECT_NE(hPicture, 0);
    EXPECT_EQ(picWidth, 40);
}

// A disk that fills up during the save: the message, and the file that was
// there stays byte for byte; a new name is not created; no temporary file
// is left either way.
TEST_F(LoadSaveTest, FullDiskLosesNothing) {
    WriteCut("pic.cut", RandomBits(600, 100, 6));
    std::vector<uint8_t> old = ztest::MakeCut(3, 1, {{1, 2, 3}});
    ztest::WriteBytes("OLD.CUT", old);
    int16_t overOld = -1, asNew = -1;
    Run({[&] {
        Load("PIC.CUT");
        boxes.clear();
        answers = {IDYES};
        {
            ztest::DiskLimit limit(4000);
            overOld = Save("OLD.CUT");
            asNew = Save("NEW.CUT");
        }
    }});
    EXPECT_EQ(overOld, 0);
    EXPECT_EQ(asNew, 0);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Replace Existing OLD.CUT ?",
                                                    "Not Enough Disk Space to Save File",
                                                    "Not Enough Disk Space to Save File"}));
    EXPECT_EQ(ztest::ReadBytes("OLD.CUT"), old);
    EXPECT_EQ(Entries(), (std::set<std::string>{"pic.cut", "OLD.CUT"}));
    EXPECT_NE(hPicture, 0);
}

// Save As through its dialog onto every kind of target that can refuse the
// file, as a user without privileges: each gives the text that is true of
// it ("File Not Found" for a file that cannot be created or cannot take the
// name, "Not Enough Disk Space to Save File" for a disk or a file-size
// limit that runs out), and nothing under the folder changes but the one
// file a successful save writes; no temporary file stays. A symbolic link
// stays a link, also a dangling one, whose file the save creates.
TEST_F(LoadSaveTest, SaveAsOntoEveryKindOfTargetSaysWhyAndLosesNothing) {
    WriteCut("pic.cut", RandomBits(600, 100, 6));
    ASSERT_TRUE(ztest::MakeTargetsThatRefuse(".CUT"));
    const std::string kReplace = "Replace Existing ";
    const std::string kNotFound = "File Not Found";
    const std::string kFull = "Not Enough Disk Space to Save File";
    const std::vector<ztest::TargetCase> cases = {
        {"a new file in a read-only folder", "ro\\new", false, {kNotFound}, nullptr},
        {"a writable file in a read-only folder",
         "ro\\old",
         false,
         {kReplace + "RO\\OLD.CUT ?", kNotFound},
         nullptr},
        {"a read-only file",
         "rw\\locked",
         false,
         {kReplace + "RW\\LOCKED.CUT ?", kNotFound},
         nullptr},
        {"another user's file in a sticky folder",
         "st\\theirs",
         false,
         {kReplace + "ST\\THEIRS.CUT ?", kNotFound},
         nullptr},
        {"a full disk, a new file", "new", true, {kFull}, nullptr},
        {"a full disk, an existing file", "old", true, {kReplace + "OLD.CUT ?", kFull}, nullptr},
        {"a dangling link into a missing folder", "lost", false, {kNotFound}, nullptr},
        {"a link", "link", false, {kReplace + "LINK.CUT ?"}, "REAL.CUT"},
        {"a dangling link", "dangle", false, {}, "MISSING.CUT"},
    };
    Run({[&] {
        Load("PIC.CUT");
        ztest::ExpectTargets(cases, dir.path(), [&](const ztest::TargetCase& c) {
            boxes.clear();
            answers = {IDYES};
            actions = {Type(c.typed)};
            zt::ChooseMenuItem(hwndMain, IDM_SAVEAS);
            return BoxTexts();
        });
    }});
    EXPECT_EQ(ReadCut("REAL.CUT").rows.size(), 100u);
    EXPECT_EQ(ReadCut("MISSING.CUT").rows.size(), 100u);
    EXPECT_TRUE(fs::is_symlink("LINK.CUT"));
    EXPECT_EQ(fs::read_symlink("DANGLE.CUT"), "MISSING.CUT");
    ASSERT_EQ(chmod("RO", 0755), 0);
}

// Replacing a file keeps its permission bits; a name that is a symbolic
// link replaces the file it points to, and stays a link.
TEST_F(LoadSaveTest, ReplacingKeepsPermissionsAndLinks) {
    WriteCut("pic.cut", ztest::MakePicture(30, 3, 8));
    ztest::WriteBytes("mode.cut", {0});
    ASSERT_EQ(chmod("mode.cut", 0640), 0);
    ztest::WriteBytes("real.cut", {0});
    fs::create_symlink("real.cut", "link.cut");
    int16_t first = -1, second = -1;
    Run({[&] {
        Load("PIC.CUT");
        answers = {IDYES, IDYES};
        first = Save("MODE.CUT");
        second = Save("LINK.CUT");
    }});
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    struct stat st;
    ASSERT_EQ(stat("mode.cut", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadCut("mode.cut").width, 30);
    EXPECT_TRUE(fs::is_symlink("link.cut"));
    EXPECT_EQ(fs::read_symlink("link.cut"), "real.cut");
    EXPECT_EQ(ReadCut("real.cut").width, 30);
    EXPECT_EQ(ztest::ReadBytes("real.cut"), ztest::ReadBytes("mode.cut"));
    EXPECT_EQ(Entries(), (std::set<std::string>{"pic.cut", "mode.cut", "real.cut", "link.cut"}));
}

// A pasted bitmap wider than a CUT row: the save is refused before any file
// is touched, without asking to replace.
TEST_F(LoadSaveTest, PictureWiderThanACutRowIsNotSaved) {
    QImage wide(2600, 3, QImage::Format_RGB32);
    wide.fill(qRgb(255, 255, 255));
    QGuiApplication::clipboard()->setImage(wide);
    ztest::WriteBytes("KEEP.CUT", {4, 5, 6});
    int16_t pasted = 0, overKeep = -1, asNew = -1;
    Run({[&] {
        pasted = PasteFromClipboard();
        overKeep = Save("KEEP.CUT");
        asNew = Save("NEW.CUT");
    }});
    ASSERT_EQ(pasted, 1);
    EXPECT_EQ(picWidth, 2600);
    EXPECT_EQ(overKeep, 0);
    EXPECT_EQ(asNew, 0);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Picture Too Wide for a Cut File",
                                                    "Picture Too Wide for a Cut File"}));
    EXPECT_EQ(ztest::ReadBytes("KEEP.CUT"), (std::vector<uint8_t>{4, 5, 6}));
    EXPECT_EQ(Entries(), std::set<std::string>{"KEEP.CUT"});
}

// A row whose record would reach the codec's capacity before the row's last
// pixel would be stored shortened. The save asks before anything is
// written: No, the default, writes nothing and keeps what the name held;
// only Yes saves such rows cut short. Wide rows that fit ask nothing.
TEST_F(LoadSaveTest, RowsThatWouldLosePixelsAreSavedOnlyWhenTheUserAgrees) {
    const std::string kLoss = "Some Rows Do Not Fit - Save Without Their Last Pixels ?";
    // Rows of 2560 pixels: all white; black and white in turn (no two equal
    // neighbours: 2538 fit a record); in pairs (2557 fit); in threes (all fit).
    auto picture = [](std::vector<int> periods) {
        QImage image(2560, static_cast<int>(periods.size()), QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y,
                               periods[y] == 0 || (x / periods[y]) % 2 == 0 ? qRgb(255, 255, 255)
                                                                            : qRgb(0, 0, 0));
        return image;
    };
    struct Case {
        const char* what;
        std::vector<int> periods;  // of each row; 0: all white
        const char* name;
        bool existing;  // the name holds {1, 2, 3} before
        std::deque<int16_t> answers;
        std::vector<std::string> boxes;
        int16_t result;
        std::vector<size_t> rowLengths;  // of the saved file; empty: nothing written
    };
    const std::vector<Case> cases = {
        {"No to a new name", {0, 1, 2}, "NEW.CUT", false, {IDNO}, {kLoss}, 0, {}},
        {"a question without an answer", {0, 1, 2}, "NEW.CUT", false, {IDOK}, {kLoss}, 0, {}},
        {"No after Yes to replacing",
         {0, 1, 2},
         "KEEP.CUT",
         true,
         {IDYES, IDNO},
         {"Replace Existing KEEP.CUT ?", kLoss},
         0,
         {}},
        {"Yes", {0, 1, 2}, "LOSS.CUT", false, {IDYES}, {kLoss}, 1, {2560, 2538, 2557}},
        {"rows that fit", {0, 3, 3}, "FIT.CUT", false, {}, {}, 1, {2560, 2560, 2560}},
    };
    struct Seen {
        int16_t result = -1;
        std::vector<zt::MessageBoxCall> boxes;
        std::set<std::string> entries;
        std::vector<uint8_t> kept;  // what the existing name holds afterwards
        CutContent saved;
    };
    std::vector<Seen> seen;
    Run({[&] {
        for (const Case& c : cases) {
            for (const std::string& name : Entries())
                fs::remove(name);
            if (c.existing)
                ztest::WriteBytes(c.name, {1, 2, 3});
            QGuiApplication::clipboard()->setImage(picture(c.periods));
            Seen s;
            if (PasteFromClipboard() != 1)
                ADD_FAILURE() << c.what << ": the paste failed";
            boxes.clear();
            answers = c.answers;
            s.result = Save(c.name);
            s.boxes = boxes;
            s.entries = Entries();
            if (c.existing)
                s.kept = ztest::ReadBytes(c.name);
            if (!c.rowLengths.empty())
                s.saved = ReadCut(c.name);
            seen.push_back(s);
        }
    }});
    ASSERT_EQ(seen.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const Seen& s = seen[i];
        SCOPED_TRACE(c.what);
        EXPECT_EQ(s.result, c.result);
        std::vector<std::string> texts;
        for (const auto& box : s.boxes)
            texts.push_back(box.text);
        EXPECT_EQ(texts, c.boxes);
        if (!s.boxes.empty() && s.boxes.back().text == kLoss) {
            EXPECT_EQ(s.boxes.back().caption, "Warning");
            EXPECT_EQ(s.boxes.back().style, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
        }
        if (c.rowLengths.empty()) {
            if (c.existing) {
                EXPECT_EQ(s.kept, (std::vector<uint8_t>{1, 2, 3}));
            }
            EXPECT_EQ(s.entries,
                      c.existing ? std::set<std::string>{c.name} : std::set<std::string>{});
            continue;
        }
        const CutContent& saved = s.saved;
        ASSERT_TRUE(saved.ok);
        EXPECT_EQ(saved.width, 2560);
        std::vector<size_t> lengths;
        for (const auto& row : saved.rows)
            lengths.push_back(row.size());
        EXPECT_EQ(lengths, c.rowLengths);
    }
}

// A pasted picture is saved from the first picHeight rows of its buffer at
// its own bits per pixel: with several planes, the first plane.
TEST_F(LoadSaveTest, PastedPictureIsSavedFromItsFirstRows) {
    QImage image(21, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 21; ++x)
            image.setPixel(x, y, (x * 7 + y * 3) % 5 < 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 85));
    QGuiApplication::clipboard()->setImage(image);
    std::vector<uint8_t> bits;
    int16_t saved = 0;
    int planes = 0, bitsPixel = 0;
    Run({[&] {
        PasteFromClipboard();
        bits = PictureBytes();
        planes = picPlanes;
        bitsPixel = picBitsPerPixel;
        saved = Save("PASTED.CUT");
    }});
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(planes, display.planes);
    CutContent out = ReadCut("PASTED.CUT");
    ASSERT_TRUE(out.ok);
    ASSERT_EQ(out.rows.size(), 4u);
    EXPECT_EQ(out.width, 21);
    for (int y = 0; y < 4; ++y) {
        std::vector<uint8_t> want;
        for (int x = 0; x < 21; ++x)
            want.push_back(static_cast<uint8_t>(IndexAt(bits, 21, 4, 1, bitsPixel, x, y)));
        EXPECT_EQ(out.rows[y], want) << "row " << y;
    }
}

// A mode outside the three: the error once, and the row packed unmapped.
TEST_F(LoadSaveTest, UnknownModeIsAnInternalError) {
    std::vector<uint8_t> packed(8, 0xEE);
    int16_t n = 0;
    Run({[&] {
        convMode = 0;
        BYTE row[3] = {1, 0, 1};
        n = PackLine(packed.data(), row, 2);
        convMode = IDM_MODEA;
    }});
    EXPECT_EQ(BoxTexts(),
              std::vector<std::string>{"Internal Error - Contact Tessaline Technical Support"});
    int bytes = (3 * display.bitsPixel + 7) / 8;
    EXPECT_EQ(n, bytes);
    std::vector<uint8_t> want = PackedRows({{1, 0, 1}}, display.bitsPixel, 8);
    EXPECT_EQ(std::vector<uint8_t>(packed.begin(), packed.begin() + bytes),
              std::vector<uint8_t>(want.begin(), want.begin() + bytes));
}

}  // namespace
