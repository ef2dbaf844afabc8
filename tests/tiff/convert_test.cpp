// The conversion: the three modes, the packing of rows, whole files read
// back with libtiff, every failure with its message, state and what is left
// on disk, and the mends that keep every converted file sound.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "cutrows.h"
#include "messages.h"
#include "platform.h"
#include "tiff.h"
#include "tifftest.h"

using namespace tifftest;

namespace {

std::vector<int16_t> errorsShown;
std::vector<std::string> errorTexts;

void RecordError(int16_t code, LPCSTR text) {
    errorsShown.push_back(code);
    errorTexts.push_back(text);
}

// The names in the current directory, hidden ones included, in order.
std::vector<std::string> DirectoryEntries() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator("."))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ConvertTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (hInstance == 0)
            hInstance = zplatform::RegisterModule(&programResources);
        LoadConversionTexts(hInstance);
        convMode = IDM_MODEA;
        modeBModulus = 2;
        bitsPerPixel = 1;
        pixelsPerByte = 8;
        errorsShown.clear();
        errorTexts.clear();
        lpfnErrorReport = RecordError;
    }
    void TearDown() override { lpfnErrorReport = NULL; }

    // Converts `source` into `target` with the source as document name.
    BOOL Convert(const char* source, const char* target) {
        std::strcpy(sourceFileName, source);
        return ConvertFile(sourceFileName, target);
    }

    ScratchDir dir;
};

char ModeLetter(int16_t mode) {
    return mode == IDM_MODEA ? 'A' : mode == IDM_MODEB ? 'B' : 'C';
}

TEST_F(ConvertTest, MapPixelFollowsTheMode) {
    const int16_t values[5] = {0, 1, 2, 128, 255};
    const int16_t modeA[5] = {0, 1, 1, 1, 1};
    const int16_t modeB[5] = {0, 1, 0, 0, 1};
    const int16_t modeC[5] = {1, 0, 1, 1, 0};
    for (int i = 0; i < 5; ++i) {
        convMode = IDM_MODEA;
        EXPECT_EQ(MapPixel(values[i]), modeA[i]) << values[i];
        convMode = IDM_MODEB;
        EXPECT_EQ(MapPixel(values[i]), modeB[i]) << values[i];
        convMode = IDM_MODEC;
        EXPECT_EQ(MapPixel(values[i]), modeC[i]) << values[i];
    }
    EXPECT_TRUE(errorsShown.empty());
    convMode = 1080;
    EXPECT_EQ(MapPixel(7), 0);
    EXPECT_EQ(errorsShown, std::vector<int16_t>{IDS_INTERNAL_ERROR});
    EXPECT_EQ(errorTexts[0], "Internal Error - Contact Tessaline Technical Support");
}

TEST_F(ConvertTest, PackBilevelRowPacksEightToAByte) {
    const BYTE row[10] = {5, 5, 5, 5, 5, 5, 5, 5, 5, 0};
    BYTE out[8];
    std::memset(out, 0xEE, sizeof out);
    EXPECT_EQ(PackBilevelRow(out, row, 9), 2);
    EXPECT_EQ(out[0], 0xFF);
    EXPECT_EQ(out[1], 0x80);

    // No pixels: one zero byte.
    std::memset(out, 0xEE, sizeof out);
    EXPECT_EQ(PackBilevelRow(out, row, -1), 1);
    EXPECT_EQ(out[0], 0x00);

    // A row that ends on a byte boundary clears the byte after it.
    std::memset(out, 0xEE, sizeof out);
    EXPECT_EQ(PackBilevelRow(out, row, 7), 1);
    EXPECT_EQ(out[0], 0xFF);
    EXPECT_EQ(out[1], 0x00);
}

TEST_F(ConvertTest, PackBilevelRowMatchesTheModesForEveryLength) {
    std::vector<std::vector<uint8_t>> rows = MakePicture(41, 3, 7);
    for (int16_t mode : {IDM_MODEA, IDM_MODEB, IDM_MODEC}) {
        convMode = mode;
        for (const auto& row : rows) {
            for (int count = 0; count <= 41; ++count) {
                BYTE out[8];
                std::memset(out, 0xEE, sizeof out);
                std::vector<uint8_t> pixels(row.begin(), row.begin() + count);
                int16_t n = PackBilevelRow(out, pixels.data(), static_cast<int16_t>(count - 1));
                int16_t expected = static_cast<int16_t>(count == 0 ? 1 : (count + 7) / 8);
                ASSERT_EQ(n, expected) << count;
                std::vector<uint8_t> bits = ExpectedBits(pixels, ModeLetter(mode), count);
                if (bits.empty())
                    bits.push_back(0);
                EXPECT_EQ(std::vector<uint8_t>(out, out + n), bits)
                    << "mode " << ModeLetter(mode) << " count " << count;
            }
        }
    }
}

// A whole picture under each mode: libtiff reads the header's size, the
// source name as given and every pixel's bit.
TEST_F(ConvertTest, ConvertsAPictureUnderEachMode) {
    const int width = 203, height = 37;
    std::vector<std::vector<uint8_t>> rows = MakePicture(width, height, 11);
    WriteBytes("pic.cut", MakeCut(width, height, rows));
    for (int16_t mode : {IDM_MODEA, IDM_MODEB, IDM_MODEC}) {
        convMode = mode;
        ASSERT_EQ(Convert("pic.cut", "PIC.TIF"), 1);
        EXPECT_TRUE(errorsShown.empty());
        EXPECT_EQ(picWidth, width);
        EXPECT_EQ(picHeight, height);
        TiffImage t = ReadTiff("PIC.TIF");
        ASSERT_TRUE(t.ok) << t.errors;
        EXPECT_EQ(t.width, static_cast<uint32_t>(width));
        EXPECT_EQ(t.height, static_cast<uint32_t>(height));
        EXPECT_EQ(t.documentName, "pic.cut");
        for (int y = 0; y < height; ++y)
            ASSERT_EQ(t.rows[y], ExpectedBits(rows[y], ModeLetter(mode), width)) << y;
    }
}

// A file whose rows all decode to `width` pixels gives exactly the writer's
// layout: strips of ceil(width / 8) bytes, rounded up to even.
TEST_F(ConvertTest, OddRowBytesAreWrittenWithAPadByte) {
    std::vector<std::vector<uint8_t>> rows = MakePicture(20, 3, 3);  // 3 bytes a row
    WriteBytes("odd.cut", MakeCut(20, 3, rows));
    ASSERT_EQ(Convert("odd.cut", "odd.tif"), 1);
    std::vector<uint8_t> b = ReadBytes("odd.tif");
    const size_t first = 186 + 8 + 8 * 3;  // "odd.cut": N = 8
    ASSERT_EQ(b.size(), first + 3 * 4);
    for (int y = 0; y < 3; ++y) {
        std::vector<uint8_t> bits = ExpectedBits(rows[y], 'A', 20);
        EXPECT_EQ(std::vector<uint8_t>(b.begin() + first + 4 * y, b.begin() + first + 4 * y + 3),
                  bits);
        EXPECT_EQ(b[first + 4 * y + 3], 0);
    }
}

// The first row cut short at the codec's capacity: the strips still hold
// ImageWidth's bytes, the short rows padded with 0 bits.
TEST_F(ConvertTest, ShortFirstRowStillGivesFullStrips) {
    const int width = 2560, height = 4;
    std::vector<std::vector<uint8_t>> rows(height, std::vector<uint8_t>(width));
    for (int x = 0; x < width; ++x) {
        rows[0][x] = static_cast<uint8_t>(x % 2 ? 1 : 2 + x % 200);  // no two neighbours equal
        rows[1][x] = 9;
        rows[2][x] = static_cast<uint8_t>(x / 3 % 3);
        rows[3][x] = static_cast<uint8_t>(x / 7 % 2);
    }
    WriteBytes("short.cut", MakeCut(width, height, rows));
    convMode = IDM_MODEB;
    ASSERT_EQ(Convert("short.cut", "short.tif"), 1);
    TiffImage t = ReadTiff("short.tif");
    ASSERT_TRUE(t.ok) << t.errors;
    ASSERT_EQ(t.height, 4u);
    for (uint64_t count : t.stripByteCounts)
        EXPECT_EQ(count, 320u);
    // Row 0 keeps the 2538 pixels its record holds; the rest are 0 bits.
    std::vector<uint8_t> kept(rows[0].begin(), rows[0].begin() + 2538);
    EXPECT_EQ(t.rows[0], ExpectedBits(kept, 'B', width));
    for (int y = 1; y < height; ++y)
        EXPECT_EQ(t.rows[y], ExpectedBits(rows[y], 'B', width)) << y;
}

// Rows that decode to other lengths than the first: shorter ones are padded
// with 0 bits, longer ones cut, so every strip lies where the tables say.
TEST_F(ConvertTest, RowsOfOtherLengthsFitTheirStrips) {
    std::vector<std::vector<uint8_t>> rows = {
        std::vector<uint8_t>(12, 1),  // width 12: 2 bytes
        std::vector<uint8_t>(3, 1),   // 1 byte
        std::vector<uint8_t>(40, 1),  // 5 bytes: cut to 2
        {},                           // no pixels
        std::vector<uint8_t>(12, 1),
    };
    WriteBytes("mixed.cut", MakeCut(12, 5, rows));
    ASSERT_EQ(Convert("mixed.cut", "mixed.tif"), 1);
    std::vector<uint8_t> b = ReadBytes("mixed.tif");
    const size_t first = 186 + 10 + 8 * 5;  // "mixed.cut": L = 9, N = 10
    ASSERT_EQ(b.size(), first + 5 * 2);
    const std::vector<uint8_t> expected = {0xFF, 0xF0, 0xE0, 0x00, 0xFF,
                                           0xFF, 0x00, 0x00, 0xFF, 0xF0};
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + first, b.end()), expected);
    TiffImage t = ReadTiff("mixed.tif");
    ASSERT_TRUE(t.ok) << t.errors;
    EXPECT_EQ(t.rows[2], (std::vector<uint8_t>{0xFF, 0xFF}));  // cut at the strip's 2 bytes
    EXPECT_EQ(t.rows[1], (std::vector<uint8_t>{0xE0, 0x00}));
}

// Every failure: its message, the size reset to 0, and nothing on disk
// under the target's name, nor beside it.
struct FailureCase {
    const char* what;
    std::vector<uint8_t> source;  // written as src.cut; empty: no source file
    const char* target;
    int16_t code;
    const char* text;
};

std::vector<uint8_t> Truncated(std::vector<uint8_t> b, size_t size) {
    b.resize(size);
    return b;
}

std::vector<uint8_t> Header(int16_t w, int16_t h) {
    return MakeCut(w, h, {});
}

std::vector<uint8_t> WithRecord(std::vector<uint8_t> b, uint16_t length, size_t bytes) {
    b.push_back(static_cast<uint8_t>(length & 0xFF));
    b.push_back(static_cast<uint8_t>(length >> 8));
    b.insert(b.end(), bytes, 0);
    return b;
}

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.what;
}

class ConvertFailureTest : public ConvertTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ConvertFailureTest, ReportsAndResets) {
    const FailureCase& c = GetParam();
    if (!c.source.empty())
        WriteBytes("src.cut", c.source);
    picWidth = 5;
    picHeight = 5;
    EXPECT_EQ(Convert("src.cut", c.target), 0);
    ASSERT_EQ(errorsShown, std::vector<int16_t>{c.code});
    EXPECT_EQ(errorTexts[0], c.text);
    EXPECT_EQ(picWidth, 0);
    EXPECT_EQ(picHeight, 0);
    EXPECT_EQ(DirectoryEntries(),
              c.source.empty() ? std::vector<std::string>{} : std::vector<std::string>{"src.cut"});

    // An existing target stays as it was.
    if (std::string(c.target) == "t.tif") {
        WriteBytes("t.tif", {'o', 'l', 'd'});
        errorsShown.clear();
        EXPECT_EQ(Convert("src.cut", c.target), 0);
        EXPECT_EQ(errorsShown, std::vector<int16_t>{c.code});
        EXPECT_EQ(ReadBytes("t.tif"), (std::vector<uint8_t>{'o', 'l', 'd'}));
    }
}

const std::vector<uint8_t> kThreeRows = MakeCut(16, 3, MakePicture(16, 3, 5));

INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertFailureTest,
    ::testing::Values(
        FailureCase{"NoSource", {}, "t.tif", IDS_NOT_CUT_FILE, "Not A Valid Cut File"},
        FailureCase{"FiveBytes", Truncated(Header(16, 3), 5), "t.tif", IDS_NOT_CUT_FILE,
                    "Not A Valid Cut File"},
        FailureCase{"WidthZero", Header(0, 3), "t.tif", IDS_NOT_CUT_FILE, "Not A Valid Cut File"},
        FailureCase{"WidthNegative", Header(-8, 3), "t.tif", IDS_NOT_CUT_FILE,
                    "Not A Valid Cut File"},
        FailureCase{"WidthAboveRowBuffer", Header(2561, 3), "t.tif", IDS_NOT_CUT_FILE,
                    "Not A Valid Cut File"},
        FailureCase{"TargetCannotBeCreated", kThreeRows, "nodir/t.tif", IDS_FILE_NOT_FOUND,
                    "File Not Found"},
        FailureCase{"EndsAfterHeader", Header(16, 3), "t.tif", IDS_ERROR_READING,
                    "Error Reading File"},
        FailureCase{"LengthCutShort", Truncated(WithRecord(Header(16, 3), 3, 3), 7), "t.tif",
                    IDS_ERROR_READING, "Error Reading File"},
        FailureCase{"RecordCutShort", WithRecord(Header(16, 3), 3, 2), "t.tif", IDS_ERROR_READING,
                    "Error Reading File"},
        FailureCase{"RecordTooLong", WithRecord(Header(16, 3), 2561, 2561), "t.tif",
                    IDS_ERROR_READING, "Error Reading File"},
        FailureCase{"EndsInsideRowThree", Truncated(kThreeRows, kThreeRows.size() - 1), "t.tif",
                    IDS_ERROR_READING, "Error Reading File"},
        FailureCase{"HeightZero", Header(16, 0), "t.tif", IDS_NOT_CUT_FILE, "Not A Valid Cut File"},
        FailureCase{"HeightNegative", Header(16, -1), "t.tif", IDS_NOT_CUT_FILE,
                    "Not A Valid Cut File"},
        FailureCase{"HeightAbove32767", MakeCut(16, static_cast<int16_t>(0x8000), {}), "t.tif",
                    IDS_NOT_CUT_FILE, "Not A Valid Cut File"}),
    [](const auto& info) { return std::string(info.param.what); });

// A disk that fills up inside the strip tables or inside the rows: the old
// target stays byte for byte, and no partial file is left beside it.
TEST_F(ConvertTest, FullDiskKeepsTheOldTarget) {
    std::vector<std::vector<uint8_t>> rows = MakePicture(64, 100, 9);
    WriteBytes("big.cut", MakeCut(64, 100, rows));
    const std::vector<uint8_t> old(5000, 'o');  // above every limit: only new bytes are cut
    for (long limit : {186L + 8 + 400, 186L + 8 + 800 + 8 * 10 + 3}) {
        SCOPED_TRACE(limit);
        WriteBytes("big.tif", old);
        errorsShown.clear();
        {
            DiskLimit disk(limit);
            EXPECT_EQ(Convert("big.cut", "big.tif"), 0);
        }
        EXPECT_EQ(errorsShown, std::vector<int16_t>{IDS_DISK_FULL});
        EXPECT_EQ(errorTexts.back(), "Disk Is Full");
        EXPECT_EQ(picWidth, 0);
        EXPECT_EQ(ReadBytes("big.tif"), old);
        EXPECT_EQ(DirectoryEntries(), (std::vector<std::string>{"big.cut", "big.tif"}));
    }
}

// A picture of 2560 x 700 gives a file of 224 000 bytes and more: a disk
// that fills at any point of it, inside a block or at a block's edge, fails
// the conversion with "Disk Is Full" and leaves the old target alone; with
// room for the whole file, the bytes are those written without a limit.
TEST_F(ConvertTest, AFullDiskAnywhereInALargeConversionKeepsTheOldTarget) {
    WriteBytes("big.cut", MakeCut(2560, 700, MakePicture(2560, 700, 3)));
    ASSERT_EQ(Convert("big.cut", "whole.tif"), 1);
    const std::vector<uint8_t> whole = ReadBytes("whole.tif");
    ASSERT_GT(whole.size(), 3u * 65536);
    EXPECT_TRUE(ReadTiff("whole.tif").ok);
    const long size = static_cast<long>(whole.size());
    const std::vector<uint8_t> old(whole.size() + 100, 'o');
    for (long limit : {100L, 65535L, 65536L, 65537L, 2 * 65536L + 7, size - 1, size}) {
        SCOPED_TRACE(limit);
        WriteBytes("big.tif", old);
        errorsShown.clear();
        BOOL converted;
        {
            DiskLimit disk(limit);
            converted = Convert("big.cut", "big.tif");
        }
        if (limit >= size) {
            EXPECT_EQ(converted, 1);
            EXPECT_TRUE(errorsShown.empty());
            EXPECT_EQ(ReadBytes("big.tif"), whole);
        } else {
            EXPECT_EQ(converted, 0);
            EXPECT_EQ(errorsShown, std::vector<int16_t>{IDS_DISK_FULL});
            EXPECT_EQ(ReadBytes("big.tif"), old);
        }
        EXPECT_EQ(DirectoryEntries(),
                  (std::vector<std::string>{"big.cut", "big.tif", "whole.tif"}));
    }
}

// A large file's rows on the band threads: under each mode, for pictures
// whose first row is short or long, strips of an odd length, files that end inside a row or hold a
// byte count above the limit, and a disk that fills at any point, the
// conversion gives the bytes, the message and the files on disk that the
// row loop on one thread gives.
TEST_F(ConvertTest, TheBandThreadsGiveWhatOneThreadGives) {
    std::vector<std::vector<uint8_t>> rows = MakePicture(2560, 700, 11);
    rows[0].resize(40);  // a short first row: strips of ImageWidth's bytes
    const std::vector<uint8_t> big = MakeCut(2560, 700, rows);
    std::vector<std::vector<uint8_t>> narrowRows = MakePicture(300, 900, 12);
    narrowRows[0].resize(2000);  // a long first row: strips of its bytes
    const std::vector<uint8_t> narrow = MakeCut(300, 900, narrowRows);
    std::vector<uint8_t> tooLong =
        MakeCut(2560, 700, std::vector<std::vector<uint8_t>>(rows.begin(), rows.begin() + 333));
    tooLong.insert(tooLong.end(), {0x01, 0x0A});  // 2561
    tooLong.insert(tooLong.end(), 2561, 0x05);
    struct Source {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Source sources[] = {
        {"whole", big},
        {"a long first row", narrow},
        {"strips of an odd length", MakeCut(999, 800, MakePicture(999, 800, 13))},
        {"ends inside a byte count", Truncated(big, big.size() / 2 + 1)},
        {"ends inside the last record", Truncated(big, big.size() - 1)},
        {"a byte count above the limit", tooLong},
    };
    const LONG minimum = cutRowsMinimumPixels;
    struct Result {
        BOOL converted;
        std::vector<int16_t> errors;
        std::vector<uint8_t> target;
        std::vector<std::string> entries;
    };
    auto convert = [this](bool bands, int16_t mode, long diskLimit) {
        cutRowsMinimumPixels = bands ? 1 : 0x7FFFFFFF;
        SetBandThreads(bands ? 4 : 1);
        cutPieceBytes = bands ? 4099 : CUT_PIECE_MAX;
        convMode = mode;
        WriteBytes("t.tif", {'o', 'l', 'd'});
        errorsShown.clear();
        Result r;
        if (diskLimit > 0) {
            DiskLimit disk(diskLimit);
            r.converted = Convert("src.cut", "t.tif");
        } else {
            r.converted = Convert("src.cut", "t.tif");
        }
        r.errors = errorsShown;
        r.target = ReadBytes("t.tif");
        r.entries = DirectoryEntries();
        return r;
    };
    for (const Source& source : sources) {
        WriteBytes("src.cut", source.bytes);
        {
            OFSTRUCT of;
            HFILE h = OpenFile("src.cut", &of, OF_READ);
            _llseek(h, 6, 0);
            cutRowsMinimumPixels = 1;
            SetBandThreads(4);
            EXPECT_TRUE(CutRowsApply(h, 2560, 700)) << "the engine would not read the file";
            _lclose(h);
        }
        for (int16_t mode : {IDM_MODEA, IDM_MODEB, IDM_MODEC}) {
            const Result whole = convert(false, mode, 0);
            const long size = static_cast<long>(whole.target.size());
            for (long limit : {0L, 100L, 65536L, 65537L, size / 3, size - 1}) {
                SCOPED_TRACE(testing::Message()
                             << source.what << ", mode " << ModeLetter(mode) << ", disk " << limit);
                const Result one = limit == 0 ? whole : convert(false, mode, limit);
                const Result many = convert(true, mode, limit);
                EXPECT_EQ(many.converted, one.converted);
                EXPECT_EQ(many.errors, one.errors);
                EXPECT_TRUE(many.target == one.target) << "the target's bytes differ";
                EXPECT_EQ(many.entries, one.entries);
            }
        }
    }
    cutRowsMinimumPixels = minimum;
    cutPieceBytes = CUT_PIECE_MAX;
    SetBandThreads(0);
}

// A converted file replaces the old one only once it is whole, and keeps
// the old one's permission bits.
TEST_F(ConvertTest, ASuccessfulConversionReplacesTheTargetKeepingItsBits) {
    WriteBytes("pic.cut", MakeCut(16, 2, MakePicture(16, 2, 4)));
    WriteBytes("pic.tif", {1, 2, 3});
    ASSERT_EQ(chmod("pic.tif", 0604), 0);
    ASSERT_EQ(Convert("pic.cut", "PIC.TIF"), 1);
    EXPECT_TRUE(ReadTiff("pic.tif").ok);
    struct stat st;
    ASSERT_EQ(stat("pic.tif", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(DirectoryEntries(), (std::vector<std::string>{"pic.cut", "pic.tif"}));
}

// Two conversions in a row give the same files as each alone.
TEST_F(ConvertTest, ConversionsAreIndependent) {
    WriteBytes("one.cut", MakeCut(30, 9, MakePicture(30, 9, 1)));
    WriteBytes("C2.CUT", MakeCut(100, 2, MakePicture(100, 2, 2)));
    ASSERT_EQ(Convert("one.cut", "a.tif"), 1);
    ASSERT_EQ(Convert("C2.CUT", "b.tif"), 1);
    ASSERT_EQ(Convert("one.cut", "c.tif"), 1);
    EXPECT_EQ(ReadBytes("a.tif"), ReadBytes("c.tif"));
    TiffImage t = ReadTiff("b.tif");
    ASSERT_TRUE(t.ok) << t.errors;
    EXPECT_EQ(t.width, 100u);
    EXPECT_EQ(t.height, 2u);
    EXPECT_EQ(t.documentName, "C2.CUT");
}

TEST_F(ConvertTest, ProposedTargetNames) {
    const char* cases[][2] = {
        {"PIC.CUT", "PIC.TIF"},
        {"C:\\PICS\\PIC.CUT", "C:\\PICS\\PIC.TIF"},
        {"C:\\A.B\\PIC.CUT", "C:\\A.B\\PIC.TIF"},
        {"C:\\A.B\\PIC", "C:\\A.B\\PIC.TIF"},
        {"./notes.CUT", "./notes.TIF"},
        {"my.pics/PIC.CUT", "my.pics/PIC.TIF"},
        {"C:.CUT", "C:.TIF"},
        {"PIC.OLD.CUT", "PIC.OLD.TIF"},
        {"PIC", "PIC.TIF"},
        {"PIC.", "PIC.TIF"},
    };
    for (const auto& c : cases) {
        char target[FILENAME_SIZE];
        ProposeTargetName(target, c[0]);
        EXPECT_STREQ(target, c[1]) << c[0];
    }
    // A name with no room for the extension keeps its 127 characters, no more.
    std::string longName(126, 'N');
    longName += ".";
    char target[FILENAME_SIZE];
    ProposeTargetName(target, longName.c_str());
    EXPECT_EQ(std::string(target), std::string(126, 'N'));
}

}  // namespace
