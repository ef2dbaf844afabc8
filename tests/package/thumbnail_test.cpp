// cuttool thumbnail, the built program: the size a thumbnail gets, the mean
// of the pixels each of its pixels covers, and hostile or broken files,
// which fail at once and leave the output name as it was.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QImage>

#include <filesystem>
#include <cstdlib>
#include <string>
#include <vector>

#include "tifftest.h"

using namespace tifftest;

namespace {

struct Result {
    int status;
    std::string err;
};

// Runs cuttool thumbnail in the current directory; args are quoted by the
// caller as the shell needs them.
Result Thumbnail(const std::string& args) {
    std::string command = std::string("'") + CUTTOOL_EXE + "' thumbnail " + args + " 2> stderr.txt";
    int raw = std::system(command.c_str());
    std::vector<uint8_t> err = ReadBytes("stderr.txt");
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, std::string(err.begin(), err.end())};
}

std::vector<uint8_t> Word(int w) {
    return {static_cast<uint8_t>(w & 0xFF), static_cast<uint8_t>((w >> 8) & 0xFF)};
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

class ThumbnailTest : public ::testing::Test {
  protected:
    ScratchDir dir;
};

TEST_F(ThumbnailTest, FitsTheSizeWithTheAspectKept) {
    struct Case {
        int width, height;
        const char* option;
        int outWidth, outHeight;
    } cases[] = {
        {320, 200, "", 128, 80},            // the default size, 128
        {200, 320, "-s 128", 80, 128},      // upright
        {100, 50, "-s 128", 100, 50},       // fits already: kept, not enlarged
        {2560, 3, "--size 64", 64, 1},      // at least one row
        {3, 3000, "--size=16", 1, 16},      // at least one column
        {300, 300, "-s 1", 1, 1},           //
        {1000, 999, "-s 1024", 1000, 999},  // the largest size
        {641, 480, "-s 256", 256, 192},     // rounded: 480 * 256 / 641 = 191.7
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " " + c.option);
        WriteBytes("in.cut",
                   MakeCut((int16_t)c.width, (int16_t)c.height, MakePicture(c.width, c.height, 5)));
        Result r = Thumbnail(std::string(c.option) + " in.cut out.png");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        QImage image("out.png", "PNG");
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), c.outWidth);
        EXPECT_EQ(image.height(), c.outHeight);
    }
}

TEST_F(ThumbnailTest, EachPixelIsTheMeanOfTheCellItCovers) {
    // 6 x 4 pixels into 3 x 2: each thumbnail pixel covers 2 x 2. The
    // second row decodes 2 pixels short, which count as 0.
    std::vector<std::vector<uint8_t>> rows = {
        {0, 0, 255, 255, 10, 20},
        {100, 100, 50, 50},
        {1, 2, 3, 4, 200, 200},
        {3, 4, 5, 6, 201, 200},
    };
    WriteBytes("in.cut", MakeCut(6, 4, rows));
    Result r = Thumbnail("-s 3 in.cut out.png");
    ASSERT_EQ(r.status, 0) << r.err;
    QImage image = QImage("out.png", "PNG").convertToFormat(QImage::Format_Grayscale8);
    ASSERT_EQ(image.size(), QSize(3, 2));
    // (0+0+100+100)/4, (255+255+50+50)/4 = 152.5 rounds up, (10+20+0+0)/4 = 7.5.
    std::vector<int> expected = {50, 153, 8, 3, 5, 200};  // 2.5 -> 3, 4.5 -> 5, 200.25 -> 200
    std::vector<int> got;
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 3; x++)
            got.push_back(image.constScanLine(y)[x]);
    EXPECT_EQ(got, expected);

    // A picture that fits keeps its pixel values exactly.
    ASSERT_EQ(Thumbnail("in.cut same.png").status, 0);
    QImage same = QImage("same.png", "PNG").convertToFormat(QImage::Format_Grayscale8);
    ASSERT_EQ(same.size(), QSize(6, 4));
    EXPECT_EQ(same.constScanLine(0)[2], 255);
    EXPECT_EQ(same.constScanLine(1)[5], 0);
    EXPECT_EQ(same.constScanLine(3)[4], 201);
}

TEST_F(ThumbnailTest, HostileFilesFailAtOnceAndLeaveTheOutputAsItWas) {
    std::vector<uint8_t> oneRow = MakeCut(8, 1, {{1, 2, 3, 4, 5, 6, 7, 8}});
    std::vector<uint8_t> record(oneRow.begin() + 6, oneRow.end());
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"empty", {}, "Not A Valid Cut File"},
        {"header cut short", {8, 0, 1}, "Not A Valid Cut File"},
        {"width 0", Join({Word(0), Word(1), Word(0), record}), "0 x 1 pixels"},
        {"width above a row", Join({Word(2561), Word(1), Word(0), record}), "2561 x 1 pixels"},
        {"negative width", Join({Word(0x8000), Word(1), Word(0), record}), "-32768 x 1 pixels"},
        {"height 0", Join({Word(8), Word(0), Word(0)}), "8 x 0 pixels"},
        {"negative height", Join({Word(8), Word(0xFFFF), Word(0), record}), "8 x -1 pixels"},
        // The largest picture a header can claim, and no rows behind it.
        {"no rows", Join({Word(2560), Word(32767), Word(0)}), "Error Reading File (row 1"},
        {"byte count above a record", Join({Word(8), Word(2), Word(0), record, Word(2561)}),
         "(row 2: its byte count 2561 is above 2560)"},
        {"file ends in a record",
         Join({Word(8), Word(1), Word(0), std::vector<uint8_t>(record.begin(), record.end() - 1)}),
         "(row 1: the file ends inside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes("bad.cut", c.bytes);
        WriteBytes("out.png", {'o', 'l', 'd'});
        Result r = Thumbnail("-s 256 bad.cut out.png");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.rfind("cuttool: bad.cut: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(ReadBytes("out.png"), (std::vector<uint8_t>{'o', 'l', 'd'}));
    }
    // Nothing but the files the test wrote.
    EXPECT_TRUE(Exists("bad.cut"));
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator("."))
        entries += e.path().filename() != "stderr.txt";
    EXPECT_EQ(entries, 2);
}

TEST_F(ThumbnailTest, UsageErrors) {
    WriteBytes("in.cut", MakeCut(4, 4, MakePicture(4, 4, 1)));
    const char* cases[] = {"-s 0 in.cut out.png",
                           "-s 1025 in.cut out.png",
                           "--size x in.cut out.png",
                           "-s in.cut out.png",
                           "in.cut",
                           "in.cut out.png extra.png",
                           "--width 4 in.cut out.png"};
    for (const char* args : cases) {
        SCOPED_TRACE(args);
        Result r = Thumbnail(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("Try 'cuttool thumbnail --help'."), std::string::npos) << r.err;
        EXPECT_FALSE(Exists("out.png"));
    }
}

TEST_F(ThumbnailTest, NamesAsAFileManagerPassesThem) {
    // After "--" a name may begin with "-"; spaces and non-ASCII letters
    // pass through; an absolute name works as well as a relative one.
    std::filesystem::create_directory("my pictures");
    WriteBytes("my pictures/-été 1.cut", MakeCut(20, 10, MakePicture(20, 10, 3)));
    std::string in = (std::filesystem::current_path() / "my pictures" / "-été 1.cut").string();
    Result r = Thumbnail("-s 10 -- '" + in + "' '-thumb 1.png'");
    ASSERT_EQ(r.status, 0) << r.err;
    QImage image("-thumb 1.png", "PNG");
    EXPECT_EQ(image.size(), QSize(10, 5));
}

}  // namespace
