// The CUT reading and writing steps on real files: short and hostile files,
// the record limit, a full disk, and a picture written and read back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cutbytes.h"
#include "cutcodec.h"
#include "cutfile.h"
#include "tempdir.h"
#include "windows.h"

namespace {

using CutFileTest = TempDirTest;

using cutbytes::Word;

HFILE OpenForReading(const char* name) {
    OFSTRUCT of;
    return OpenFile(name, &of, OF_READ);
}

TEST_F(CutFileTest, HeaderNeedsThreeWholeWords) {
    std::string header = Word(320) + Word(200) + Word(0x1234);
    for (size_t size = 0; size <= 5; size++) {
        SCOPED_TRACE(size);
        WriteFile("short.cut", header.substr(0, size));
        HFILE h = OpenForReading("short.cut");
        ASSERT_GE(h, 0);
        CutHeader hd;
        EXPECT_EQ(ReadCutHeader(h, &hd), 3000);
        // The words read before the short one keep their values.
        EXPECT_EQ(hd.width, size >= 2 ? 320 : 0);
        EXPECT_EQ(hd.height, size >= 4 ? 200 : 0);
        _lclose(h);
    }

    CutHeader hd;
    EXPECT_EQ(ReadCutHeader(HFILE_ERROR, &hd), 3000);  // a file that failed to open
}

TEST_F(CutFileTest, HeaderWordsAreSignedLittleEndianAndReservedIsAnything) {
    WriteFile("odd.cut", Word(0xFFFF) + Word(0x8000) + Word(0xBEEF) + "trailing");
    HFILE h = OpenForReading("ODD.CUT");
    ASSERT_GE(h, 0);
    CutHeader hd;
    EXPECT_EQ(ReadCutHeader(h, &hd), 0);
    EXPECT_EQ(hd.width, -1);
    EXPECT_EQ(hd.height, -32768);
    EXPECT_EQ(hd.reserved, 0xBEEF);
    _lclose(h);
}

// Every reader's first step: a header read whole that describes a picture
// the programs can hold passes; one that describes none is refused but
// shown as read; one that cannot be read whole is refused as unread.
TEST_F(CutFileTest, CheckedHeaderTellsARefusedPictureFromAnUnreadHeader) {
    const struct {
        std::string bytes;
        int16_t code;
        BOOL readWhole;
        int16_t width, height;
    } cases[] = {
        {Word(1) + Word(1) + Word(7), 0, TRUE, 1, 1},
        {Word(2560) + Word(32767) + Word(0), 0, TRUE, 2560, 32767},
        {Word(0) + Word(10) + Word(0), 3000, TRUE, 0, 10},
        {Word(2561) + Word(10) + Word(0), 3000, TRUE, 2561, 10},
        {Word(0xFFFF) + Word(10) + Word(0), 3000, TRUE, -1, 10},
        {Word(10) + Word(0) + Word(0), 3000, TRUE, 10, 0},
        {Word(10) + Word(0x8000) + Word(0), 3000, TRUE, 10, -32768},
        {Word(10) + Word(10) + "\x01", 3000, FALSE, 10, 10},
        {"", 3000, FALSE, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        SCOPED_TRACE(c.bytes.size());
        WriteFile("h.cut", c.bytes);
        HFILE h = OpenForReading("h.cut");
        ASSERT_GE(h, 0);
        CutHeader hd;
        BOOL readWhole = !c.readWhole;
        EXPECT_EQ(ReadCheckedCutHeader(h, &hd, &readWhole), c.code);
        EXPECT_EQ(readWhole, c.readWhole);
        EXPECT_EQ(hd.width, c.width);
        EXPECT_EQ(hd.height, c.height);
        _lclose(h);
    }
}

TEST_F(CutFileTest, RecordsThatCannotBeReadWholeAreErrors) {
    struct {
        const char* name;
        std::string bytes;
        int16_t result;
        WORD byteCount;
    } cases[] = {
        {"no count", "", 3050, 0},
        {"half a count", "\x03", 3050, 0},
        {"data short of its count", Word(5) + "abcd", 3050, 5},
        {"empty record", Word(0), 0, 0},
        {"end row", Word(2) + std::string("\0\0", 2), 0, 2},
        {"largest record", Word(2560) + std::string(2560, 'x'), 0, 2560},
        {"one byte above the limit", Word(2561) + std::string(2561, 'x'), 3050, 2561},
        {"hostile count", Word(0xFFFF) + std::string(70000, 'x'), 3050, 0xFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile("rec.cut", c.bytes);
        HFILE h = OpenForReading("rec.cut");
        ASSERT_GE(h, 0);
        // The record buffer with a guard after it.
        std::vector<char> buffer(CUT_RECORD_MAX + 64, '#');
        WORD byteCount = 1234;
        EXPECT_EQ(ReadCutRecord(h, buffer.data(), &byteCount), c.result);
        EXPECT_EQ(byteCount, c.byteCount);
        size_t filled = c.result == 0 ? c.byteCount : 0;
        if (c.byteCount > CUT_RECORD_MAX) {
            // Refused before anything was read into the buffer.
            EXPECT_EQ(std::string(buffer.data(), buffer.size()), std::string(buffer.size(), '#'));
            // And the next read starts right after the count.
            char next;
            EXPECT_EQ(_lread(h, &next, 1), 1);
            EXPECT_EQ(next, 'x');
        }
        for (size_t i = std::max<size_t>(filled, CUT_RECORD_MAX); i < buffer.size(); i++)
            ASSERT_EQ(buffer[i], '#') << "written past the record buffer at " << i;
        _lclose(h);
    }
    char buffer[CUT_RECORD_MAX];
    WORD byteCount;
    EXPECT_EQ(ReadCutRecord(HFILE_ERROR, buffer, &byteCount), 3050);
}

// A picture written with the writing steps has exactly the layout of the
// format and reads back to the same pixels, a row cut at the capacity
// reading back as its encoded prefix.
TEST_F(CutFileTest, PictureWrittenAndReadBack) {
    const int16_t width = 2560;
    std::vector<std::vector<char>> rows;
    rows.push_back(std::vector<char>(width, 7));  // one long run
    std::vector<char> distinct(width);
    for (int i = 0; i < width; i++)
        distinct[i] = static_cast<char>(i * 7);  // no two neighbours equal: cut at the capacity
    rows.push_back(distinct);
    std::vector<char> mixed(width);
    for (int i = 0; i < width; i++)
        mixed[i] = static_cast<char>((i / 5) % 3 == 0 ? i : i / 40);
    rows.push_back(mixed);

    OFSTRUCT of;
    HFILE h = OpenFile("PIC.CUT", &of, OF_CREATE | OF_CANCEL | OF_WRITE);
    ASSERT_GE(h, 0);
    char recordBuffer[CUT_RECORD_MAX];
    EXPECT_EQ(WriteCutHeader(h, width, static_cast<int16_t>(rows.size())), 1);
    for (auto& row : rows)
        EXPECT_EQ(WriteCutRecord(h, recordBuffer, row.data(), width), 1);
    EXPECT_EQ(_lclose(h), 0);

    // The layout: header words, then per row its count and the encoder's bytes.
    std::string bytes = ReadFile(dir_ / "PIC.CUT");
    std::string expected = Word(2560) + Word(3) + Word(0);
    for (auto& row : rows) {
        char record[CUT_RECORD_MAX];
        WORD n = EncodeCutLine(record, CUT_RECORD_MAX, row.data(), width);
        expected += Word(n) + std::string(record, n);
    }
    EXPECT_EQ(bytes, expected);

    h = OpenForReading("pic.cut");
    ASSERT_GE(h, 0);
    CutHeader hd;
    ASSERT_EQ(ReadCutHeader(h, &hd), 0);
    EXPECT_EQ(hd.width, width);
    EXPECT_EQ(hd.height, 3);
    EXPECT_EQ(hd.reserved, 0);
    const int16_t lastIndex[] = {2559, 2537, 2559};
    for (int r = 0; r < hd.height; r++) {
        SCOPED_TRACE(r);
        WORD byteCount;
        ASSERT_EQ(ReadCutRecord(h, recordBuffer, &byteCount), 0);
        char row[CUT_ROW_MAX];
        int16_t last = DecodeCutLine(row, CUT_ROW_MAX, recordBuffer, byteCount);
        EXPECT_EQ(last, lastIndex[r]);
        EXPECT_EQ(std::memcmp(row, rows[r].data(), static_cast<size_t>(last + 1)), 0);
    }
    // Nothing follows the last record.
    char extra;
    EXPECT_EQ(_lread(h, &extra, 1), 0);
    _lclose(h);
}

TEST_F(CutFileTest, WritesOntoAFullDiskReportIncomplete) {
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    OFSTRUCT of;
    HFILE h = OpenFile("/dev/full", &of, OF_WRITE);
    ASSERT_GE(h, 0);
    char recordBuffer[CUT_RECORD_MAX];
    char row[4] = {1, 2, 3, 4};
    EXPECT_EQ(WriteCutHeader(h, 4, 1), 0);
    EXPECT_EQ(WriteCutRecord(h, recordBuffer, row, 4), 0);
    _lclose(h);
    EXPECT_EQ(WriteCutHeader(HFILE_ERROR, 4, 1), 0);
    EXPECT_EQ(WriteCutRecord(HFILE_ERROR, recordBuffer, row, 4), 0);
}

}  // namespace
