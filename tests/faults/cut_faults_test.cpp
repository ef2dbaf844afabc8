// Every call that cut's load, save, copy, paste and paint make of a service
// that can fail, failed in turn (under Qt's offscreen platform): for each,
// the message box, the picture and the names, what is on disk, and that no
// file, block, bitmap or device context is left behind.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cut.h"
#include "cutfiles.h"
#include "faultwalk.h"
#include "gdi/gdiobjects.h"
#include "messages.h"
#include "platform.h"
#include "testing.h"
#include "ztest.h"

using namespace faultwalk;
using zplatform::testing::CountKernelObjects;
using zplatform::testing::MessageBoxCall;

namespace {

const char kProgramTitle[] = "Zendry Cut File Utility";

// The bitmaps that exist, the stock bitmap of memory DCs left out.
size_t Bitmaps() {
    // The count only means something against the one Start took: a check compares the two, so
    // bitmaps that lived before the run do not matter.
    size_t n = 0;
    zplatform::Bitmaps().ForEach(
        [&n](uint16_t, const zplatform::Bitmap& bm) { n += bm.stock ? 0 : 1; });
    return n;
}

// The message of a load or save whose nth call of point failed: the name is
// parsed first, then the file is tested for and opened; the header's three
// words are read before the rows; the picture buffer is locked. Any other
// failure is `otherwise` (memory for a load, the disk for a save).
int16_t FileError(FaultPoint point, long n, int16_t otherwise) {
    // n counts the calls of one point from 1. The third LRead still belongs to the header and
    // gives IDS_NOT_CUT_FILE; the fourth is the first read of the rows and gives
    // IDS_ERROR_READING. The second OpenFile of a save does not come here, because the Save test
    // takes it for a success first.
    switch (point) {
        case FaultPoint::OpenFile:
            return n == 1 ? IDS_INVALID_FILENAME : IDS_FILE_NOT_FOUND;
        case FaultPoint::OpenFileBeside:
            return IDS_FILE_NOT_FOUND;
        case FaultPoint::LRead:
            return n <= 3 ? IDS_NOT_CUT_FILE : IDS_ERROR_READING;
        case FaultPoint::GlobalLock:
            return IDS_CANNOT_LOCK;
        default:
            return otherwise;
    }
}

// Another program's image on the system clipboard, offered as PNG.
void OfferImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    // Diagonal stripes: (0, 0) and (1, 2) come out black, (1, 0) nearly white, so the image holds
    // both dark and light pixels in every row of the 12 by 5 picture offered.
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            image.setPixel(x, y, (x + y) % 3 == 0 ? qRgb(0, 0, 0) : qRgb(250, 250, 250));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // Not deleted here: setMimeData hands the object over to the clipboard.
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"), png);
    QGuiApplication::clipboard()->setMimeData(data);
}

// The fixture behind every walk. An operation has three steps: a preparation that ends up in
// Start, which sets the scene and records the baseline; the run, which leaves its outcome in
// members or captured variables; and a check, which compares the state with that baseline. The
// check gets the failed point and the number of the failed call, or a null point for the run in
// which nothing fails. The window and the two picture files are made once per test, so each run
// has to start from what Start restores.
class CutFaults : public ztest::PlatformTest {
  protected:
    void SetUp() override {
        ztest::PlatformTest::SetUp();
        hInstance = zplatform::RegisterModule(&programResources);
        // Has to succeed before the window is made, since CreateWindow below names the class by
        // className.
        ASSERT_TRUE(InitFirstInstance(hInstance));
        hwndMain = CreateWindow(className, titleText, WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, 0,
                                0, 0, 0, 0, hInstance, NULL);
        ASSERT_NE(hwndMain, 0);
        ReadDeviceFormat();
        convMode = IDM_MODEA;
        colorSetting = IDM_MONOCHROME;
        ShowWindow(hwndMain, SW_SHOWNORMAL);
        zplatform::testing::PumpMessages();
        // Answers each box at once, so no run waits for a user, and keeps it for Errors. The low
        // four bits of the style hold the kind of buttons: MB_YESNO with a question icon is 0x24,
        // masked to 4, and gets IDYES, so a replace question lets the save go on. Other boxes get
        // IDOK.
        zplatform::testing::SetMessageBoxResponder([this](const MessageBoxCall& box) -> int16_t {
            boxes.push_back(box);
            return (box.style & 0x0F) == MB_YESNO ? IDYES : IDOK;
        });
        arrow = LoadCursor(0, IDC_ARROW);
        // The two pictures differ in size, 10 by 2 and 45 by 6, so picWidth and picHeight tell
        // which one is loaded. Start keeps both files and removes the others.
        ztest::WriteBytes("OLD.CUT", ztest::MakeCut(10, 2, ztest::MakePicture(10, 2, 1)));
        ztest::WriteBytes("PIC.CUT", ztest::MakeCut(45, 6, ztest::MakePicture(45, 6, 2)));
    }
    void TearDown() override {
        // The picture goes while the window and the module are still set; the base class is torn
        // down last, the reverse of SetUp.
        DiscardPicture(FALSE);
        hwndMain = 0;
        hInstance = 0;
        ztest::PlatformTest::TearDown();
    }

    // Loads a file as Open does.
    int16_t Load(const char* name) {
        // Both names and the title are set before the read, so a failing load has a name and a
        // title to take back, which CheckNoPicture looks for. Returns 1 when the picture was
        // loaded, 0 when not.
        lstrcpy(currentFileName, name);
        lstrcpy(previousFileName, name);
        SetTitle(currentFileName);
        return ReadCutFile(currentFileName);
    }

    // The start every run of an operation shares: the picture of `file`
    // loaded (none for nullptr), the clipboard empty, `extra` files beside
    // the two pictures, nothing shown yet.
    void Start(const char* file, std::vector<std::pair<std::string, std::string>> extra = {}) {
        // The order matters: whatever the previous run left is dropped first, then the scene is
        // built, and the baseline is taken last. A count taken earlier would charge this run with
        // the picture and files made here.
        DiscardPicture(FALSE);
        if (file != nullptr) {
            // A failed ASSERT leaves only this function, not the test that called it.
            ASSERT_EQ(Load(file), 1);
        }
        ASSERT_TRUE(OpenClipboard(hwndMain));
        // Also releases a bitmap that an earlier copy gave to the clipboard, so it is not in the
        // bitmap count below.
        EmptyClipboard();
        CloseClipboard();
        // Clears what earlier runs wrote, such as SAVED.CUT, so that a new target is new on every
        // run.
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            if (entry.path().filename() != "OLD.CUT" && entry.path().filename() != "PIC.CUT")
                std::filesystem::remove(entry.path());
        for (const auto& [name, bytes] : extra)
            std::ofstream(name, std::ios::binary) << bytes;
        // Messages still waiting are handled before the boxes are cleared and the counts taken, so
        // their effects are not put down to the run.
        zplatform::testing::PumpMessages();
        boxes.clear();
        // CheckReleased expects to find this cursor again.
        SetCursor(arrow);
        // From here on the baseline: files, picture, name and counts as they are just before the
        // run.
        files = Snapshot(dir.path());
        picture = hPicture;
        width = picWidth;
        height = picHeight;
        name = currentFileName;
        blocks = CountKernelObjects().globalBlocks;
        bitmaps = Bitmaps();
        dcs = zplatform::DCs().size();
        localBytes = CountKernelObjects().localBytes;
    }

    // The error boxes shown: their texts.
    std::vector<std::string> Errors() const {
        // Only boxes with the caption "Error" count; the replace question of a save is recorded in
        // boxes too, but is no error.
        std::vector<std::string> texts;
        for (const MessageBoxCall& box : boxes)
            if (box.caption == "Error")
                texts.push_back(box.text);
        return texts;
    }
    // A list of one, to be compared with Errors(): equality then demands exactly one error box
    // with this text, so a second message fails the check as well as a wrong one.
    std::vector<std::string> Error(int16_t code) const {
        char text[MESSAGE_SIZE];
        LoadString(hInstance, (WORD)code, text, sizeof text);
        return {text};
    }
    std::string Title() const {
        char text[TITLE_SIZE + 1];
        GetWindowText(hwndMain, text, sizeof text);
        return text;
    }

    // What every run leaves: no file open, the hourglass gone, no local
    // block, no device context, the clipboard closed.
    void CheckReleased() {
        // Open files are held to zero, the other resources to the counts Start took.
        EXPECT_EQ(CountKernelObjects().openFiles, 0u);
        EXPECT_EQ(CountKernelObjects().localBytes, localBytes);
        EXPECT_EQ(zplatform::DCs().size(), dcs);
        // SetCursor returns the cursor it replaces, so this one call both tests that the arrow was
        // back and sets it.
        EXPECT_EQ(SetCursor(arrow), arrow);
        // Opening is the test itself; the clipboard is closed again straight after, so the next
        // run finds it free.
        EXPECT_TRUE(OpenClipboard(hwndMain)) << "the clipboard was left open";
        CloseClipboard();
    }
    void CheckPictureKept() {
        // The same handle, size and number of global blocks as at the start: the operation neither
        // replaced the picture nor left a work block of its own.
        EXPECT_EQ(hPicture, picture);
        EXPECT_EQ(picWidth, width);
        EXPECT_EQ(picHeight, height);
        EXPECT_EQ(CountKernelObjects().globalBlocks, blocks);
    }
    void CheckNoPicture() {
        EXPECT_EQ(hPicture, 0);
        EXPECT_EQ(picWidth, 0);
        EXPECT_EQ(picHeight, 0);
        // Zero, not the baseline: Start counted the block of the picture it loaded, and that one
        // must be freed as well.
        EXPECT_EQ(CountKernelObjects().globalBlocks, 0u);
        // Without a picture the name falls back to the default and the title loses its file part.
        EXPECT_STREQ(currentFileName, "CUT.CUT");
        EXPECT_EQ(Title(), kProgramTitle);
    }
    void CheckDiskKept() {
        // Compares the whole directory, so a changed file, a missing one and a stray temporary one
        // all show.
        Files after = Snapshot(dir.path());
        EXPECT_TRUE(after == files) << Describe(after) << ", where there was " << Describe(files);
    }

    ztest::ScratchDir dir{"zcutfaults"};
    // Filled by the responder set in SetUp, emptied by Start.
    std::vector<MessageBoxCall> boxes;
    HCURSOR arrow = 0;
    // The baseline, from here to localBytes, written by Start and read by the checks. The Save
    // test changes name afterwards, since it sets another current name.
    Files files;
    HANDLE picture = 0;
    int16_t width = 0, height = 0;
    std::string name;
    size_t blocks = 0, bitmaps = 0, dcs = 0, localBytes = 0;
    int16_t result = 0;
};

TEST_F(CutFaults, Load) {
    // Starts with OLD.CUT loaded, so the check can tell a replaced picture from a kept one, and
    // can see that a failed load gives up the old picture.
    Operation load{"load", [this] { Start("OLD.CUT"); }, [this] { result = Load("PIC.CUT"); },
                   [this](const FaultPoint* p, long n) {
                       CheckReleased();
                       CheckDiskKept();
                       // A close of the file once every row is read harms nothing.
                       if (p == nullptr || *p == FaultPoint::LClose) {
                           EXPECT_EQ(result, 1);
                           EXPECT_TRUE(Errors().empty());
                           EXPECT_NE(hPicture, 0);
                           EXPECT_EQ(picWidth, 45);
                           EXPECT_EQ(picHeight, 6);
                           // One block although two pictures were loaded: the block of OLD.CUT has
                           // been freed.
                           EXPECT_EQ(CountKernelObjects().globalBlocks, 1u);
                           return;
                       }
                       // Failures that FileError does not name, such as one of an allocation,
                       // count as lack of memory in a load.
                       const int16_t code = FileError(*p, n, IDS_NO_MEMORY);
                       EXPECT_EQ(result, 0);
                       EXPECT_EQ(Errors(), Error(code));
                       // The picture loaded before is gone too.
                       CheckNoPicture();
                   }};
    Walk(load, kKernelPoints);
}

// The parameter tells whether SAVED.CUT exists before the save.
class CutSaveFaults : public CutFaults, public ::testing::WithParamInterface<bool> {};

TEST_P(CutSaveFaults, Save) {
    const bool existing = GetParam();
    // The bytes of the run without a failure, kept across runs for comparison. That run has to
    // come before the one that survives its failure, or there is nothing to compare with.
    std::string saved;
    Operation save{
        existing ? "save over an existing file" : "save to a new file",
        [this, existing] {
            Start("PIC.CUT",
                  existing ? std::vector<std::pair<std::string, std::string>>{{"SAVED.CUT", "old"}}
                           : std::vector<std::pair<std::string, std::string>>{});
            // Set directly, without SetTitle, so the title still names PIC.CUT. The previous name
            // differs from the current one so the check can see which of the two a failure leaves.
            lstrcpy(previousFileName, "PREVIOUS.CUT");
            lstrcpy(currentFileName, "SAVED.CUT");
            name = currentFileName;
        },
        [this] { result = WriteCutFile(currentFileName); },
        [this, &saved](const FaultPoint* p, long n) {
            CheckReleased();
            CheckPictureKept();
            // The test for an existing file failing is taken for a file
            // that does not exist: the picture is saved without the question.
            if (p == nullptr || (*p == FaultPoint::OpenFile && n == 2)) {
                EXPECT_EQ(result, 1);
                EXPECT_TRUE(Errors().empty());
                Files after = Snapshot(dir.path());
                if (p == nullptr)
                    saved = after["SAVED.CUT"];
                EXPECT_TRUE(after["SAVED.CUT"] == saved);
                // OLD.CUT, PIC.CUT and SAVED.CUT: a temporary file left beside them would make
                // four.
                EXPECT_EQ(after.size(), 3u) << Describe(after);
                EXPECT_EQ(name, currentFileName);
                EXPECT_EQ(Title(), std::string(kProgramTitle) + " - PIC.CUT");
                return;
            }
            // The first OpenFile gives IDS_INVALID_FILENAME and so PREVIOUS.CUT below; a failed
            // write gives IDS_DISK_FULL and leaves SAVED.CUT as the name, with PIC.CUT still in
            // the title.
            const int16_t code = FileError(*p, n, IDS_DISK_FULL);
            EXPECT_EQ(result, 0);
            EXPECT_EQ(Errors(), Error(code));
            // A name that cannot be parsed gives the picture back the name
            // it had before the dialog, and the title names it.
            const char* kept = code == IDS_INVALID_FILENAME ? "PREVIOUS.CUT" : name.c_str();
            EXPECT_STREQ(currentFileName, kept);
            EXPECT_EQ(Title(), std::string(kProgramTitle) + " - " +
                                   (code == IDS_INVALID_FILENAME ? kept : "PIC.CUT"));
            CheckDiskKept();
        }};
    Walk(save, kKernelPoints);
}

// Bool() gives false and true, so the tests end in New and Existing.
INSTANTIATE_TEST_SUITE_P(Targets, CutSaveFaults, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Existing" : "New");
                         });

TEST_F(CutFaults, Copy) {
    // Copy uses the clipboard and bitmaps besides the kernel services, so the user points are
    // walked too.
    std::vector<FaultPoint> points = kKernelPoints;
    points.insert(points.end(), kUserPoints.begin(), kUserPoints.end());
    Operation copy{"copy", [this] { Start("PIC.CUT"); }, [this] { result = CopyToClipboard(); },
                   [this](const FaultPoint* p, long) {
                       CheckReleased();
                       CheckPictureKept();
                       CheckDiskKept();
                       if (p == nullptr) {
                           EXPECT_EQ(result, 1);
                           EXPECT_TRUE(Errors().empty());
                           EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
                           // The clipboard owns the bitmap it was given.
                           EXPECT_EQ(Bitmaps(), bitmaps + 1);
                           return;
                       }
                       // The message for any failure but the two singled out below.
                       int16_t code = IDS_NO_CLIPBOARD_PICTURE;
                       if (*p == FaultPoint::GlobalLock)
                           code = IDS_CANNOT_LOCK;
                       else if (*p == FaultPoint::CreateBitmap)
                           code = IDS_NO_BITMAP_MEMORY;
                       EXPECT_EQ(result, 0);
                       EXPECT_EQ(Errors(), Error(code));
                       EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
                       // No bitmap more than before: when the clipboard does not take the bitmap,
                       // the copy has to delete it itself.
                       EXPECT_EQ(Bitmaps(), bitmaps);
                   }};
    Walk(copy, points);
}

TEST_F(CutFaults, Paste) {
    std::vector<FaultPoint> points = kKernelPoints;
    points.insert(points.end(), kUserPoints.begin(), kUserPoints.end());
    Operation paste{"paste",
                    [this] {
                        // The offer has to follow Start, which empties the clipboard and counts
                        // the bitmaps. A bitmap made from the offered image therefore shows up as
                        // one above the baseline.
                        Start("OLD.CUT");
                        OfferImage(12, 5);
                        zplatform::testing::PumpMessages();
                    },
                    [this] { result = PasteFromClipboard(); },
                    [this](const FaultPoint* p, long) {
                        CheckReleased();
                        CheckDiskKept();
                        // At most the bitmap made of the other program's image.
                        EXPECT_LE(Bitmaps(), bitmaps + 1);
                        if (p == nullptr) {
                            EXPECT_EQ(result, 1);
                            EXPECT_TRUE(Errors().empty());
                            // 12 by 5 is the size of the offered image; the picture before was 10
                            // by 2.
                            EXPECT_EQ(picWidth, 12);
                            EXPECT_EQ(picHeight, 5);
                            EXPECT_EQ(CountKernelObjects().globalBlocks, 1u);
                            return;
                        }
                        EXPECT_EQ(result, 0);
                        // The dividing line of a paste: a failure before the clipboard's bitmap is
                        // in hand leaves the old picture and its name, while a later one has
                        // already given the picture up and ends in CheckNoPicture.
                        if (*p == FaultPoint::OpenClipboard || *p == FaultPoint::GetClipboardData) {
                            // Nothing was found: the picture stays.
                            EXPECT_EQ(Errors(), Error(IDS_NO_CLIPBOARD_PICTURE));
                            CheckPictureKept();
                            EXPECT_EQ(currentFileName, name);
                            return;
                        }
                        EXPECT_EQ(Errors(), Error(*p == FaultPoint::GlobalLock ? IDS_CANNOT_LOCK
                                                                               : IDS_NO_MEMORY));
                        CheckNoPicture();
                    }};
    Walk(paste, points);
}

TEST_F(CutFaults, Paint) {
    std::vector<FaultPoint> points = kKernelPoints;
    points.insert(points.end(), kUserPoints.begin(), kUserPoints.end());
    // Outside the operation because the run fills it and the check reads it; each run overwrites
    // it whole.
    std::vector<zplatform::testing::TextDrawn> texts;
    Operation paint{"paint",
                    [this] {
                        Start("PIC.CUT");
                        // Text from the loading and showing of the picture must not pass for text
                        // of this paint.
                        zplatform::testing::ClearTextsDrawn(hwndMain);
                    },
                    [this, &texts] {
                        // Marks the whole window as needing paint; UpdateWindow then paints at
                        // once instead of waiting for the message queue, so the failing call falls
                        // inside the run.
                        InvalidateRect(hwndMain, NULL, TRUE);
                        UpdateWindow(hwndMain);
                        texts = zplatform::testing::TextsDrawn(hwndMain);
                    },
                    [this, &texts](const FaultPoint* p, long) {
                        CheckReleased();
                        CheckPictureKept();
                        CheckDiskKept();
                        EXPECT_EQ(Bitmaps(), bitmaps);
                        std::vector<std::string> lines;
                        for (const auto& t : texts)
                            lines.push_back(t.text);
                        const std::string size = "Current file has 45 X 6 pixels.";
                        const std::string noBitmap = "Not Enough Memory to Display Current file!";
                        auto has = [&lines](const std::string& line) {
                            return std::find(lines.begin(), lines.end(), line) != lines.end();
                        };
                        // This buffer is needed before anything is drawn, so not even the size
                        // line appears.
                        if (p != nullptr && *p == FaultPoint::LocalAlloc) {
                            // No room for the work buffer: nothing drawn, no message.
                            EXPECT_TRUE(lines.empty());
                            EXPECT_TRUE(Errors().empty());
                            return;
                        }
                        // The size line does not depend on the bitmap: it is there even when the
                        // picture cannot be locked or shown.
                        EXPECT_TRUE(has(size));
                        if (p != nullptr && *p == FaultPoint::GlobalLock) {
                            EXPECT_EQ(Errors(), Error(IDS_CANNOT_LOCK));
                            EXPECT_FALSE(has(noBitmap));
                            return;
                        }
                        EXPECT_TRUE(Errors().empty());
                        // The notice must appear when CreateBitmap failed and must be absent
                        // otherwise. A failure of any point not named here has to leave the paint
                        // without notice or error box.
                        EXPECT_EQ(has(noBitmap), p != nullptr && *p == FaultPoint::CreateBitmap);
                    }};
    Walk(paint, points);
}

}  // namespace
