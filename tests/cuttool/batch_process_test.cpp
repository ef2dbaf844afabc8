// One input of a batch processed with --verify and a report: an output
// that differs from its source fails the input and is removed, one that
// matches is marked verified, and the digests of both files are taken; the
// records that carry them from the worker processes to the parent keep
// them. And the verification of TIFF files that other writers make: white
// as 0 bits, the bits of each byte in the other order.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <tiffio.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "batch_run.h"
#include "cut_io.h"
#include "image_file.h"
#include "platform.h"
#include "tiff.h"
#include "verify.h"

namespace {

namespace fs = std::filesystem;
using cuttool::BatchItem;
using cuttool::BatchOutcome;
using cuttool::BatchSettings;
using cuttool::Finished;

std::string Sha256Of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

class BatchProcessTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        static char program[] = "cuttool";
        static char* argv[] = {program, nullptr};
        ASSERT_TRUE(zplatform::Start(1, argv, zplatform::HostMode::Console));
    }
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "batchXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        // A CUT file of 5 x 3 pixels of the values 10 y + x.
        std::string error;
        int cut = 0;
        ASSERT_TRUE(cuttool::WriteCutPicture(
            Path("in.cut"), 5, 3,
            [](int y, char* row, std::string*) {
                for (int x = 0; x < 5; x++)
                    row[x] = static_cast<char>(10 * y + x);
                return true;
            },
            &cut, &error))
            << error;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    // A converter that writes the source's picture as a PNG, with the
    // value at (wrongX, wrongY) one more than it should be (none when
    // wrongX is -1).
    cuttool::BatchConvert Writer(int wrongX, int wrongY) const {
        return [wrongX, wrongY](const BatchItem& item) {
            BatchOutcome o;
            std::string error;
            auto row = [wrongX, wrongY](int y, uint8_t* values, std::string*) {
                for (int x = 0; x < 5; x++)
                    values[x] = static_cast<uint8_t>(10 * y + x + (x == wrongX && y == wrongY));
                return true;
            };
            if (cuttool::WriteGreyImage(item.target, cuttool::ImageFormat::Png, 5, 3, row,
                                        &error) == cuttool::ImageWrite::Written)
                o.status = BatchOutcome::kConverted;
            o.message = error;
            return o;
        };
    }

    fs::path dir_;
};

TEST_F(BatchProcessTest, AnOutputThatDiffersFailsAndGoes) {
    const std::vector<BatchItem> items = {{Path("in.cut"), Path("out.png")}};
    BatchSettings settings;
    settings.verify = true;
    settings.report = Path("report.json");
    const std::string sourceSha = Sha256Of(Path("in.cut"));

    Finished good = cuttool::Process(items, 0, settings, Writer(-1, -1));
    EXPECT_EQ(good.outcome.status, BatchOutcome::kConverted) << good.outcome.message;
    EXPECT_EQ(good.outcome.verified, BatchOutcome::kVerified);
    EXPECT_EQ(good.outcome.sourceSha256, sourceSha);
    ASSERT_TRUE(fs::exists(Path("out.png")));
    EXPECT_EQ(good.outcome.targetSha256, Sha256Of(Path("out.png")));

    Finished bad = cuttool::Process(items, 0, settings, Writer(3, 2));
    EXPECT_EQ(bad.outcome.status, BatchOutcome::kFailed);
    EXPECT_EQ(bad.outcome.verified, BatchOutcome::kVerifyFailed);
    EXPECT_TRUE(bad.outcome.targetAtFault);
    EXPECT_EQ(bad.outcome.message,
              "verification failed: row 3, column 4 holds 24 where the source holds 23 (1 pixel "
              "differs)");
    EXPECT_FALSE(fs::exists(Path("out.png")));  // a rerun with --skip-existing does it again
    EXPECT_EQ(bad.outcome.sourceSha256, sourceSha);
    EXPECT_EQ(bad.outcome.targetSha256, "");
    EXPECT_EQ(bad.bytes, -1);

    // Without --verify and without a report, neither is done.
    Finished plain = cuttool::Process(items, 0, BatchSettings(), Writer(3, 2));
    EXPECT_EQ(plain.outcome.status, BatchOutcome::kConverted);
    EXPECT_EQ(plain.outcome.verified, BatchOutcome::kNotVerified);
    EXPECT_EQ(plain.outcome.sourceSha256, "");
    EXPECT_EQ(plain.outcome.targetSha256, "");
}

TEST_F(BatchProcessTest, WorkersHandOnTheDigestsAndTheVerification) {
    const std::vector<BatchItem> items = {{Path("in.cut"), Path("a.png")},
                                          {Path("in.cut"), Path("b.png")},
                                          {Path("in.cut"), Path("c.png")}};
    BatchSettings settings;
    settings.verify = true;
    settings.report = Path("report.json");
    auto convert = [&](const BatchItem& item) {
        return Writer(item.target == Path("b.png") ? 0 : -1, 0)(item);
    };
    std::vector<Finished> finished(items.size());
    int stoppedBy = 0;
    ASSERT_TRUE(cuttool::ConvertInWorkers(
        items, {0, 1, 2}, settings, convert, 2, [&](const Finished& f) { finished[f.index] = f; },
        &stoppedBy));
    EXPECT_EQ(stoppedBy, 0);
    for (size_t i = 0; i < items.size(); i++) {
        SCOPED_TRACE(items[i].target);
        const bool wrong = i == 1;
        EXPECT_EQ(finished[i].outcome.status,
                  wrong ? BatchOutcome::kFailed : BatchOutcome::kConverted);
        EXPECT_EQ(finished[i].outcome.verified,
                  wrong ? BatchOutcome::kVerifyFailed : BatchOutcome::kVerified);
        EXPECT_EQ(finished[i].outcome.sourceSha256, Sha256Of(Path("in.cut")));
        EXPECT_EQ(fs::exists(items[i].target), !wrong);
        EXPECT_EQ(finished[i].outcome.targetSha256, wrong ? "" : Sha256Of(items[i].target));
    }
}

// A TIFF of the source's Mode A bits (white where the value is not 0) as
// libtiff writes it with the given interpretation and bit order; white is
// the bit 1 or the bit 0 as asWhite says.
void WriteModeATiff(const std::string& path, uint16_t photometric, uint16_t fillOrder,
                    int asWhite) {
    TIFF* t = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(t, nullptr);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 5);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 3);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(t, TIFFTAG_FILLORDER, fillOrder);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 2);
    for (uint32_t y = 0; y < 3; y++) {
        uint8_t row = 0;
        for (int x = 0; x < 5; x++) {
            const int white = 10 * y + x != 0 ? 1 : 0;
            if ((white != 0) == (asWhite != 0))
                row |= static_cast<uint8_t>(0x80 >> x);
        }
        ASSERT_EQ(TIFFWriteScanline(t, &row, y, 0), 1);
    }
    TIFFClose(t);
}

TEST_F(BatchProcessTest, VerifyReadsATiffAsItsTagsSay) {
    const struct {
        uint16_t photometric, fillOrder;
        int asWhite;
        const char* problem;
    } cases[] = {
        {PHOTOMETRIC_MINISBLACK, FILLORDER_MSB2LSB, 1, ""},
        {PHOTOMETRIC_MINISWHITE, FILLORDER_MSB2LSB, 0, ""},
        {PHOTOMETRIC_MINISWHITE, FILLORDER_LSB2MSB, 0, ""},
        {PHOTOMETRIC_MINISBLACK, FILLORDER_MSB2LSB, 0,
         "row 1, column 1 is white where the source's value 0 gives black under Mode A (15 "
         "pixels differ)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.photometric) + " " + std::to_string(c.fillOrder));
        ASSERT_NO_FATAL_FAILURE(
            WriteModeATiff(Path("out.tif"), c.photometric, c.fillOrder, c.asWhite));
        cuttool::Verification v = cuttool::VerifyOutput(Path("in.cut"), Path("out.tif"), IDM_MODEA);
        EXPECT_EQ(v.matches, c.problem[0] == '\0');
        EXPECT_EQ(v.problem, c.problem);
    }
}

}  // namespace
