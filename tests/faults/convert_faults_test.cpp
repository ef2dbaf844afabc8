// Every call a conversion makes of a service that can fail, failed in turn:
// for each, the message shown, the converter's state, what is on disk (the
// source untouched, an existing target kept as it was, no file left
// behind), and nothing left open or allocated.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "faultwalk.h"
#include "messages.h"
#include "platform.h"
#include "tiff.h"
#include "tifftest.h"

using namespace faultwalk;
using zplatform::testing::CountKernelObjects;
using zplatform::testing::KernelObjects;

namespace {

std::vector<int16_t> errorsShown;

void RecordError(int16_t code, LPCSTR) {
    errorsShown.push_back(code);
}

class ConvertFaults : public ::testing::Test {
  protected:
    void SetUp() override {
        zplatform::Reset();
        hInstance = zplatform::RegisterModule(&programResources);
        LoadConversionTexts(hInstance);
        hWaitCursor = LoadCursor(0, IDC_WAIT);
        arrow = LoadCursor(0, IDC_ARROW);
        convMode = IDM_MODEB;
        modeBModulus = 2;
        bitsPerPixel = 1;
        pixelsPerByte = 8;
        lpfnErrorReport = RecordError;
        source = tifftest::MakeCut(45, 6, tifftest::MakePicture(45, 6, 5));
    }
    void TearDown() override {
        lpfnErrorReport = NULL;
        zplatform::Reset();
        hInstance = 0;
    }

    // The source, and the target as it was before when oldTarget is set.
    void Prepare() {
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            std::filesystem::remove_all(entry.path());
        tifftest::WriteBytes("pic.cut", source);
        if (oldTarget)
            tifftest::WriteBytes("PIC.TIF", {'o', 'l', 'd'});
        before = faultwalk::Snapshot(dir.path());
        errorsShown.clear();
        SetCursor(arrow);
        objects = CountKernelObjects();
    }

    void Run() {
        std::strcpy(sourceFileName, "pic.cut");
        std::strcpy(targetFileName, "PIC.TIF");
        result = ConvertFile(sourceFileName, targetFileName);
    }

    // Which failures a conversion survives, and the message of every other:
    // the source opened and its three header words read come first, then
    // the target made, then each row read and written; a close of the
    // source, once everything is written, cannot harm the target.
    static bool Survives(const FaultPoint* point, long n) {
        return point == nullptr || (*point == FaultPoint::LClose && n == 1);
    }
    static int16_t ExpectedError(FaultPoint point, long n) {
        switch (point) {
            case FaultPoint::OpenFile:
                return n == 1 ? IDS_NOT_CUT_FILE : IDS_FILE_NOT_FOUND;
            case FaultPoint::OpenFileBeside:
                return IDS_FILE_NOT_FOUND;
            case FaultPoint::LRead:
                return n <= 3 ? IDS_NOT_CUT_FILE : IDS_ERROR_READING;
            default:
                return IDS_DISK_FULL;
        }
    }

    void Check(const FaultPoint* point, long n) {
        // Nothing open or allocated, the hourglass gone.
        EXPECT_EQ(CountKernelObjects(), objects);
        EXPECT_EQ(SetCursor(arrow), arrow);
        auto after = faultwalk::Snapshot(dir.path());
        EXPECT_TRUE(after["pic.cut"] == before["pic.cut"]) << "the source changed";
        if (Survives(point, n)) {
            EXPECT_EQ(result, 1);
            EXPECT_TRUE(errorsShown.empty());
            EXPECT_EQ(picWidth, 45);
            EXPECT_EQ(picHeight, 6);
            if (point == nullptr) {
                converted = after.at("PIC.TIF");
                tifftest::TiffImage t = tifftest::ReadTiff("PIC.TIF");
                ASSERT_TRUE(t.ok) << t.errors;
                EXPECT_EQ(t.height, 6u);
            }
            EXPECT_TRUE(after["PIC.TIF"] == converted) << "the target differs from a clean run's";
            EXPECT_EQ(after.size(), 2u) << Describe(after);
            return;
        }
        EXPECT_EQ(result, 0);
        EXPECT_EQ(errorsShown, std::vector<int16_t>{ExpectedError(*point, n)});
        EXPECT_EQ(picWidth, 0);
        EXPECT_EQ(picHeight, 0);
        // The directory holds what it held: an existing target is kept
        // byte for byte, and no new or partial file stays.
        EXPECT_TRUE(after == before) << Describe(after) << ", where there was " << Describe(before);
    }

    Operation Conversion(const char* name) {
        return Operation{name, [this] { Prepare(); }, [this] { Run(); },
                         [this](const FaultPoint* p, long n) { Check(p, n); }};
    }

    tifftest::ScratchDir dir;
    std::vector<uint8_t> source;
    bool oldTarget = false;
    Files before;
    std::string converted;
    KernelObjects objects{};
    HCURSOR arrow = 0;
    BOOL result = 0;
};

TEST_F(ConvertFaults, EveryFailingCallOfANewTarget) {
    Counts counts = Walk(Conversion("conversion to a new target"), kKernelPoints);
    // The walk went through the source's opening, its header and every row.
    EXPECT_EQ(counts[static_cast<size_t>(FaultPoint::LRead)], 3 + 2 * 6);
    EXPECT_GE(counts[static_cast<size_t>(FaultPoint::LWrite)], 7);
}

TEST_F(ConvertFaults, EveryFailingCallOverAnExistingTarget) {
    oldTarget = true;
    Walk(Conversion("conversion over an existing target"), kKernelPoints);
}

}  // namespace
