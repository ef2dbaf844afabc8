// The TIFF writer: the file layout byte for byte where it is given, the
// in-entry values, the padding of odd rows, a disk that fills up, and every
// file read back with libtiff.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "tiff.h"
#include "tifftest.h"

using namespace tifftest;

namespace {

// Reads two bytes low byte first, so 0x49 0x49 gives 0x4949. The at() call throws past the end, so
// a truncated file fails the test instead of reading foreign memory.
uint16_t Word(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b.at(at) | b.at(at + 1) << 8);
}
uint32_t Long(const std::vector<uint8_t>& b, size_t at) {
    // Each byte is widened to unsigned before the shift: a plain int with a top byte of 0x80 or
    // more would overflow at << 24.
    return static_cast<uint32_t>(b.at(at)) | static_cast<uint32_t>(b.at(at + 1)) << 8 |
           static_cast<uint32_t>(b.at(at + 2)) << 16 | static_cast<uint32_t>(b.at(at + 3)) << 24;
}

// The directory entry with a tag, as (type, count, value field).
struct Entry {
    uint16_t type;
    uint32_t count;
    // Holds the value itself when all its bytes fit in four, otherwise the file offset of the
    // data. It is read as 32 bits whatever the type, so a 16-bit value compares directly only
    // while the upper half is 0.
    uint32_t value;
};
Entry FindEntry(const std::vector<uint8_t>& b, uint16_t tag) {
    uint16_t n = Word(b, 8);
    for (uint16_t i = 0; i < n; ++i) {
        // The entry count sits at 8, right after the 8-byte file header, and the 12-byte entries
        // follow from 10: entry 1 is at 22, entry 12 at 154.
        size_t at = 10 + 12u * i;
        if (Word(b, at) == tag)
            return {Word(b, at + 2), Long(b, at + 4), Long(b, at + 8)};
    }
    // This failure does not end the test. The caller goes on with an all-zero Entry, so its own
    // comparisons may fail as well.
    ADD_FAILURE() << "no entry " << tag;
    return {};
}

class WriterTest : public ::testing::Test {
  protected:
    ScratchDir dir;

    // Writes a file with the header for (name, W, H, B) and H rows whose
    // bytes are row index + byte index; returns whether every call succeeded.
    bool Write(const std::string& file, const char* name, int16_t width, int16_t height,
               int16_t rowBytes) {
        // The header takes the document name and the picture size from globals, so they must be
        // set before WriteTiffHeader. The copy has no length check: name must fit sourceFileName.
        std::strcpy(sourceFileName, name);
        picWidth = width;
        picHeight = height;
        HFILE h = OpenFile(file.c_str(), &of, OF_CREATE | OF_CANCEL | OF_WRITE);
        if (h == HFILE_ERROR)
            return false;
        bool ok = WriteTiffHeader(h, rowBytes) == 1;
        // The first failing call ends the loop, and the file is still closed below. The row bytes
        // wrap modulo 256; row 1 of two bytes is 0x11, 0x12, so neighbouring rows differ and a
        // swapped row shows up.
        for (int16_t r = 0; ok && r < height; ++r) {
            std::vector<BYTE> row(static_cast<size_t>(rowBytes));
            for (int16_t i = 0; i < rowBytes; ++i)
                row[i] = static_cast<BYTE>(0x11 * r + i);
            // The expected result is the count passed in, even when an odd row also puts a pad
            // byte into the file.
            ok = WriteTiffRow(h, row.data(), rowBytes) == rowBytes;
        }
        _lclose(h);
        return ok;
    }
    OFSTRUCT of;
};

TEST_F(WriterTest, WorkedExampleIsExactAndReadsBack) {
    ASSERT_TRUE(Write("a.tif", "A.CUT", 10, 2, 2));
    std::vector<uint8_t> b = ReadBytes("a.tif");
    // The blocks add up as 8 header + 162 directory (2 + 13 * 12 + 4) + 6 name + 8 offsets + 8
    // counts + 16 resolutions + 4 row bytes = 212.
    ASSERT_EQ(b.size(), 212u);
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 8),
              (std::vector<uint8_t>{0x49, 0x49, 0x2A, 0, 8, 0, 0, 0}));
    EXPECT_EQ(Word(b, 8), 13);
    // TIFF requires the entries in ascending tag order, so the position of each tag is checked and
    // not just its presence.
    const uint16_t tags[13] = {255, 256, 257, 262, 269, 273, 277, 278, 279, 281, 282, 283, 284};
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(Word(b, 10 + 12 * i), tags[i]) << i;
    EXPECT_EQ(Long(b, 166), 0u);  // one directory

    Entry doc = FindEntry(b, 269);
    EXPECT_EQ(doc.type, 2);
    EXPECT_EQ(doc.count, 6u);
    EXPECT_EQ(doc.value, 170u);
    // The explicit length 6 keeps the terminating zero in both strings; a plain C string
    // comparison would stop before it and miss a wrong byte there.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[170]), 6), std::string("A.CUT\0", 6));
    Entry offsets = FindEntry(b, 273);
    EXPECT_EQ(offsets.count, 2u);
    EXPECT_EQ(offsets.value, 176u);
    EXPECT_EQ(Long(b, 176), 208u);
    EXPECT_EQ(Long(b, 180), 210u);
    Entry counts = FindEntry(b, 279);
    EXPECT_EQ(counts.count, 2u);
    EXPECT_EQ(counts.value, 184u);
    EXPECT_EQ(Long(b, 184), 2u);
    EXPECT_EQ(Long(b, 188), 2u);
    // A resolution takes 8 bytes, too many for the entry, so the value is an offset to a numerator
    // and a denominator, here 300 / 1.
    EXPECT_EQ(FindEntry(b, 282).value, 192u);
    EXPECT_EQ(FindEntry(b, 283).value, 200u);
    EXPECT_EQ(Long(b, 192), 300u);
    EXPECT_EQ(Long(b, 196), 1u);
    EXPECT_EQ(Long(b, 200), 300u);
    EXPECT_EQ(Long(b, 204), 1u);
    EXPECT_EQ(FindEntry(b, 256).value, 10u);
    EXPECT_EQ(FindEntry(b, 257).value, 2u);
    EXPECT_EQ(FindEntry(b, 262).value, 1u);
    EXPECT_EQ(FindEntry(b, 278).type, 4);
    EXPECT_EQ(b[208], 0x00);
    EXPECT_EQ(b[209], 0x01);
    EXPECT_EQ(b[210], 0x11);
    EXPECT_EQ(b[211], 0x12);

    // The checks above use this test's own idea of the layout; reading through libtiff shows that
    // an independent reader agrees.
    TiffImage t = ReadTiff("a.tif");
    ASSERT_TRUE(t.ok) << t.errors;
    EXPECT_EQ(t.width, 10u);
    EXPECT_EQ(t.height, 2u);
    EXPECT_EQ(t.bitsPerSample, 1);
    EXPECT_EQ(t.samplesPerPixel, 1);
    EXPECT_EQ(t.photometric, 1);  // 0 is black
    EXPECT_EQ(t.compression, 1);  // none
    EXPECT_EQ(t.rowsPerStrip, 1u);
    EXPECT_FLOAT_EQ(t.xResolution, 300.0f);
    EXPECT_FLOAT_EQ(t.yResolution, 300.0f);
    EXPECT_EQ(t.documentName, "A.CUT");
    EXPECT_EQ(t.rows[1], (std::vector<uint8_t>{0x11, 0x12}));
}

// Every name length from 1 to 9 (in-entry names up to 3 bytes, odd and even
// lengths), one row and several, odd and even row byte counts.
struct LayoutCase {
    const char* name;
    int16_t height;
    int16_t rowBytes;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LayoutCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name << " H=" << c.height << " B=" << c.rowBytes;
}

class WriterLayoutTest : public WriterTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(WriterLayoutTest, LayoutHoldsAndReadsBack) {
    const LayoutCase& c = GetParam();
    // Three pixels short of full bytes, so the width still rounds up to rowBytes: 5 bytes give 37
    // pixels, which need 5 bytes.
    const int16_t width = static_cast<int16_t>(c.rowBytes * 8 - 3);
    ASSERT_TRUE(Write("l.tif", c.name, width, c.height, c.rowBytes));
    std::vector<uint8_t> b = ReadBytes("l.tif");

    const uint32_t L = static_cast<uint32_t>(std::strlen(c.name));
    // The name with its terminator, rounded up to an even length: "A.CUT" gives 6, "ABCD" gives 5
    // + 1 = 6.
    const uint32_t N = L + 1 + (L + 1) % 2;
    const uint32_t H = static_cast<uint32_t>(c.height);
    const uint32_t R = static_cast<uint32_t>(c.rowBytes + c.rowBytes % 2);
    // 186 is the 170 bytes before the name plus the 16 of the resolutions; each row adds 4 bytes
    // to both strip tables. For "A.CUT" with 4 rows of 5 bytes, first is 186 + 6 + 32 = 224 and
    // the file ends at 224 + 4 * 6 = 248.
    const uint32_t first = 186 + N + 8 * H;
    ASSERT_EQ(b.size(), first + H * R);

    // The name block, padded with zeros to N, at 170 whatever the entry holds.
    for (uint32_t i = 0; i < N; ++i)
        EXPECT_EQ(b[170 + i], i < L ? static_cast<uint8_t>(c.name[i]) : 0) << i;
    Entry doc = FindEntry(b, 269);
    EXPECT_EQ(doc.count, N);
    if (N <= 4) {
        // Up to four bytes stand in the entry itself, first character lowest: "AB" with its two
        // zeros reads as 0x4241.
        uint32_t packed = 0;
        for (uint32_t i = 0; i < N; ++i)
            packed |= static_cast<uint32_t>(b[170 + i]) << (8 * i);
        EXPECT_EQ(doc.value, packed);
    } else {
        EXPECT_EQ(doc.value, 170u);
    }
    // The arrays lie at their places also for one row.
    for (uint32_t k = 0; k < H; ++k) {
        EXPECT_EQ(Long(b, 170 + N + 4 * k), first + k * R);
        EXPECT_EQ(Long(b, 170 + N + 4 * H + 4 * k), R);
    }
    Entry offsets = FindEntry(b, 273);
    Entry counts = FindEntry(b, 279);
    EXPECT_EQ(offsets.count, H);
    EXPECT_EQ(counts.count, H);
    // One 4-byte number fits the entry, so it holds the strip's own offset and length instead of
    // pointing to the tables. 194 + N equals first for one row: 200 for "ABCD".
    if (H == 1) {
        EXPECT_EQ(offsets.value, 194 + N);
        EXPECT_EQ(counts.value, R);
    } else {
        EXPECT_EQ(offsets.value, 170 + N);
        EXPECT_EQ(counts.value, 170 + N + 4 * H);
    }
    // Odd rows carry one pad byte of 0.
    if (c.rowBytes % 2 != 0) {
        for (uint32_t k = 0; k < H; ++k)
            EXPECT_EQ(b[first + k * R + R - 1], 0) << k;
    }

    TiffImage t = ReadTiff("l.tif");
    ASSERT_TRUE(t.ok) << t.errors;
    // A name of even length ends in two zeros, the terminator and the pad, and the entry counts
    // both; libtiff is expected to warn about that. Odd lengths need no pad and must read without
    // any warning.
    if (L % 2 == 0)
        EXPECT_NE(t.warnings.find("DocumentName"), std::string::npos) << t.warnings;
    else
        EXPECT_EQ(t.warnings, "");
    EXPECT_EQ(t.width, static_cast<uint32_t>(width));
    EXPECT_EQ(t.height, H);
    EXPECT_EQ(t.documentName, c.name);
    ASSERT_EQ(t.rows.size(), H);
    for (uint32_t k = 0; k < H; ++k) {
        // Only the rowBytes bytes of the picture are compared; the pad byte was checked in the raw
        // file.
        for (int i = 0; i < c.rowBytes; ++i)
            EXPECT_EQ(t.rows[k][i], static_cast<uint8_t>(0x11 * k + i));
    }
}

// "A", "AB" and "ABC" (N of 2, 4 and 4) stay in the entry, while "ABCD" with N = 6 is the shortest
// that needs the offset.
INSTANTIATE_TEST_SUITE_P(Names, WriterLayoutTest,
                         ::testing::Values(LayoutCase{"A", 1, 1}, LayoutCase{"AB", 3, 3},
                                           LayoutCase{"ABC", 2, 2}, LayoutCase{"ABCD", 1, 4},
                                           LayoutCase{"A.CUT", 4, 5}, LayoutCase{"CUT.CUT", 2, 320},
                                           LayoutCase{"PICS.CUT", 1, 3},
                                           LayoutCase{"C:\\PICS\\DOG.CUT", 5, 7}));

TEST_F(WriterTest, LongestNameAndTallestPicture) {
    // 127 characters and the terminator make exactly 128, so no pad is added and libtiff has
    // nothing to warn about.
    std::string name(127, 'N');
    ASSERT_TRUE(Write("big.tif", name.c_str(), 2560, 32767, 320));
    std::vector<uint8_t> b = ReadBytes("big.tif");
    const uint32_t N = 128, H = 32767;
    ASSERT_EQ(b.size(), 186 + N + 8 * H + H * 320u);
    // The last strip starts 320 bytes before the end of the file. With 32767 rows, offsets run
    // past 10 million, so one cut to 16 bits would show here.
    EXPECT_EQ(Long(b, 170 + N + 4 * (H - 1)), 186 + N + 8 * H + (H - 1) * 320u);
    TiffImage t = ReadTiff("big.tif");
    ASSERT_TRUE(t.ok) << t.errors;
    EXPECT_EQ(t.height, H);
    EXPECT_EQ(t.documentName, name);
}

// A second file in the same run carries only its own values.
TEST_F(WriterTest, SecondFileHasNoLeftovers) {
    ASSERT_TRUE(Write("first.tif", "AB", 20, 3, 3));
    // A longer name, more rows and wider rows between two identical requests: whatever the writer
    // kept from this file would make second.tif differ from first.tif. The one-row file below then
    // follows files of several rows.
    ASSERT_TRUE(Write("other.tif", "C:\\PICS\\LONGNAME.CUT", 300, 7, 38));
    ASSERT_TRUE(Write("second.tif", "AB", 20, 3, 3));
    EXPECT_EQ(ReadBytes("first.tif"), ReadBytes("second.tif"));
    ASSERT_TRUE(Write("one.tif", "ABCDEFG", 9, 1, 2));
    TiffImage t = ReadTiff("one.tif");
    ASSERT_TRUE(t.ok) << t.errors;
    EXPECT_EQ(t.height, 1u);
    EXPECT_EQ(t.documentName, "ABCDEFG");
}

TEST_F(WriterTest, WriteIfdWritesCountEntriesAndNextOffset) {
    // The fields are tag, type, count and value. The bytes expected below are the entry count, two
    // entries of 12 bytes and the next-directory offset, 30 in all, each number low byte first.
    const TiffDirEntry entries[2] = {{256, 3, 1, 0x1234}, {269, 2, 10, 0xAABBCCDD}};
    HFILE h = OpenFile("ifd.bin", &of, OF_CREATE | OF_WRITE);
    ASSERT_NE(h, HFILE_ERROR);
    EXPECT_EQ(WriteIfd(entries, 2, 0x01020304, h), 1);
    _lclose(h);
    EXPECT_EQ(ReadBytes("ifd.bin"),
              (std::vector<uint8_t>{2,    0,    0x00, 0x01, 3,    0,    1, 0, 0,  0,
                                    0x34, 0x12, 0,    0,    0x0D, 0x01, 2, 0, 10, 0,
                                    0,    0,    0xDD, 0xCC, 0xBB, 0xAA, 4, 3, 2,  1}));
}

// A disk that fills up at a given size: the routine that was writing
// returns 0, and nothing is written after the failing write.
struct FullDiskCase {
    // Also becomes the test's name suffix, so it must be unique and made of letters, digits or
    // underscores.
    const char* where;
    long limit;  // bytes the disk takes
};

void PrintTo(const FullDiskCase& c, std::ostream* os) {
    *os << c.where << " at " << c.limit;
}

class WriterFullDiskTest : public WriterTest, public ::testing::WithParamInterface<FullDiskCase> {};

TEST_P(WriterFullDiskTest, FailureIsReportedWhereTheDiskFilled) {
    // CUT.CUT (N = 8), 1000 rows of 40 bytes: the strip tables span
    // 178 .. 8178, the resolutions 8178 .. 8194, the rows from 8194.
    const long limit = GetParam().limit;
    std::strcpy(sourceFileName, "CUT.CUT");
    picWidth = 320;
    picHeight = 1000;
    HFILE h = OpenFile("full.tif", &of, OF_CREATE | OF_CANCEL | OF_WRITE);
    ASSERT_NE(h, HFILE_ERROR);
    // Only the first byte is 0xAA, the rest are 0. The even length needs no pad, so each row takes
    // exactly 40 bytes of the disk.
    BYTE row[40] = {0xAA};
    int16_t headerResult;
    int16_t rowsWritten = 0;
    {
        // The block ends the limit's life before whole.tif is written, since every call for that
        // file has to succeed.
        DiskLimit disk(limit);
        headerResult = WriteTiffHeader(h, 40);
        if (headerResult == 1) {
            while (rowsWritten < 1000 && WriteTiffRow(h, row, 40) == 40)
                ++rowsWritten;
        }
    }
    _lclose(h);
    const long headerSize = 8194;
    if (limit < headerSize) {
        EXPECT_EQ(headerResult, 0);
    } else {
        EXPECT_EQ(headerResult, 1);
        // The division drops a partly written row: with limit 8487, 293 bytes remain after the
        // header, which is 7 rows and 13 bytes of the eighth.
        EXPECT_EQ(rowsWritten, (limit - headerSize) / 40);
    }
    EXPECT_EQ(static_cast<long>(ReadBytes("full.tif").size()), limit);
    // The header still holds what it would have held: the same bytes as an
    // undisturbed file, as far as they reached.
    ASSERT_TRUE(Write("whole.tif", "CUT.CUT", 320, 1000, 40));
    std::vector<uint8_t> whole = ReadBytes("whole.tif");
    std::vector<uint8_t> part = ReadBytes("full.tif");
    // The comparison stops at the header because the rows differ: this test writes its own
    // pattern, Write another.
    const size_t shared = static_cast<size_t>(std::min<long>(limit, headerSize));
    EXPECT_TRUE(std::equal(part.begin(), part.begin() + shared, whole.begin()));
}

// For this file the directory spans 8 .. 170, the name 170 .. 178, the offsets 178 .. 4178 and the
// counts 4178 .. 8178, so each limit falls inside the block it is named after. A changed name or
// row count would move these bounds.
INSTANTIATE_TEST_SUITE_P(Places, WriterFullDiskTest,
                         ::testing::Values(FullDiskCase{"header", 5}, FullDiskCase{"ifd", 100},
                                           FullDiskCase{"name", 172}, FullDiskCase{"offsets", 2002},
                                           FullDiskCase{"counts", 6003},
                                           FullDiskCase{"resolution", 8190},
                                           FullDiskCase{"rows", 8194 + 40 * 7 + 13}),
                         [](const auto& info) { return std::string(info.param.where); });

TEST_F(WriterTest, RowPadsOddCountsAndRefusesImpossibleOnes) {
    HFILE h = OpenFile("rows.bin", &of, OF_CREATE | OF_WRITE);
    ASSERT_NE(h, HFILE_ERROR);
    const BYTE row[4] = {0xF1, 0xF2, 0xF3, 0xF4};
    EXPECT_EQ(WriteTiffRow(h, row, 3), 3);
    EXPECT_EQ(WriteTiffRow(h, row, 4), 4);
    EXPECT_EQ(WriteTiffRow(h, row, -1), 0);
    // The buffer holds only 4 bytes, so such a count must be refused before any of it is read.
    // Neither refused call may leave a byte in the file, which ends at 8.
    EXPECT_EQ(WriteTiffRow(h, row, 2561), 0);
    _lclose(h);
    EXPECT_EQ(ReadBytes("rows.bin"),
              (std::vector<uint8_t>{0xF1, 0xF2, 0xF3, 0x00, 0xF1, 0xF2, 0xF3, 0xF4}));
}

}  // namespace
