// Writing behind on handles from OpenFileBeside: the bytes reach the file
// exactly whatever the sizes of the writes, and a disk that fills up is
// reported by a short _lwrite or a failed _lcommit before any success, with
// nothing written after it and the old file kept.
#include <sys/stat.h>

#include <random>
#include <string>
#include <vector>

#include "cutfiles.h"
#include "tempdir.h"
#include "windows.h"

namespace {

namespace fs = std::filesystem;

using WriteBehindTest = TempDirTest;

std::vector<std::string> Entries() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator("."))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string Bytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(rng());
    return s;
}

// Write sizes around the block size, many small ones, and the largest.
const std::vector<std::vector<WORD>> kSequences = {
    {1, 2, 3, 65530, 1, 65535, 7},
    {65535, 65535, 65535, 2},
    {2560, 2560, 2560, 2560, 2560, 2560, 2560, 2560, 2560, 2560, 2560, 2560,
     2560, 2560, 2560, 2560, 2560, 2560, 2560, 2560, 2560, 2560, 2560, 2560,
     2560, 2560, 2560, 2560, 320,  320,  320,  320,  186,  65535},
    {65536 - 8, 8, 8, 65535},
};

TEST_F(WriteBehindTest, TheFileHoldsEveryByteInOrderAndTheNameOnlyAfterTheCommit) {
    for (const auto& sizes : kSequences) {
        WriteFile("pic.tif", "old");
        OFSTRUCT of;
        HFILE h = OpenFileBeside("PIC.TIF", &of);
        ASSERT_GE(h, 0);
        std::string expected;
        unsigned seed = 1;
        for (WORD n : sizes) {
            std::string part = Bytes(n, seed++);
            ASSERT_EQ(_lwrite(h, part.data(), n), n);
            expected += part;
            // The position counts what is still behind.
            ASSERT_EQ(_llseek(h, 0, 1), static_cast<LONG>(expected.size()));
        }
        EXPECT_EQ(ReadFile("pic.tif"), "old");
        ASSERT_EQ(_lcommit(h), 0);
        EXPECT_EQ(ReadFile("pic.tif"), expected);
        EXPECT_EQ(Entries(), std::vector<std::string>{"pic.tif"});
    }
}

TEST_F(WriteBehindTest, ASeekWritesWhatIsBehindFirst) {
    OFSTRUCT of;
    HFILE h = OpenFileBeside("seek.tif", &of);
    ASSERT_GE(h, 0);
    std::string body = Bytes(3000, 5);
    ASSERT_EQ(_lwrite(h, body.data(), 3000), 3000u);
    ASSERT_EQ(_llseek(h, 4, 0), 4);
    ASSERT_EQ(_lwrite(h, "ABCD", 4), 4u);
    ASSERT_EQ(_llseek(h, 0, 2), 3000);
    ASSERT_EQ(_lwrite(h, "end", 3), 3u);
    ASSERT_EQ(_lcommit(h), 0);
    body.replace(4, 4, "ABCD");
    EXPECT_EQ(ReadFile("seek.tif"), body + "end");
}

// A handle of OpenFile writes straight through: its bytes are in the file
// at once, so a program that never looks at _lclose's result loses nothing.
TEST_F(WriteBehindTest, AnOrdinaryHandleWritesStraightThrough) {
    OFSTRUCT of;
    HFILE h = OpenFile("plain.tif", &of, OF_CREATE | OF_WRITE);
    ASSERT_GE(h, 0);
    ASSERT_EQ(_lwrite(h, "abc", 3), 3u);
    EXPECT_EQ(ReadFile("plain.tif"), "abc");
    {
        ztest::DiskLimit disk(5);
        EXPECT_EQ(_lwrite(h, "defg", 4), 2u);
    }
    EXPECT_EQ(_lclose(h), 0);
    EXPECT_EQ(ReadFile("plain.tif"), "abcde");
}

// For a disk that fills at each of these sizes, rows of 2560 bytes are
// written until one comes back short, then the limit is lifted: the
// failure was reported by an _lwrite or by _lcommit, never both a full
// count everywhere and a success; nothing goes to the file after it; the
// old file stays byte for byte and no temporary file is left.
TEST_F(WriteBehindTest, AFullDiskIsReportedBeforeAnySuccessAndEndsTheWriting) {
    const size_t kRow = 2560, kRows = 80, kTotal = kRow * kRows;  // 204800: several blocks
    const std::string old = Bytes(kTotal + 5000, 9);
    const std::string rows = Bytes(kTotal, 10);
    for (long limit : {0L, 1L, 2559L, 65535L, 65536L, 65537L, 131072L + 100, 196608L,
                       static_cast<long>(kTotal) - 1, static_cast<long>(kTotal)}) {
        SCOPED_TRACE(limit);
        WriteFile("full.tif", old);
        OFSTRUCT of;
        HFILE h = OpenFileBeside("full.tif", &of);
        ASSERT_GE(h, 0);
        size_t shortAt = kRows;
        HFILE committed = HFILE_ERROR;
        {
            ztest::DiskLimit disk(limit);
            for (size_t i = 0; i < kRows && shortAt == kRows; i++)
                if (_lwrite(h, rows.data() + i * kRow, kRow) != kRow)
                    shortAt = i;
            if (shortAt == kRows)
                committed = _lcommit(h);
        }
        if (limit >= static_cast<long>(kTotal)) {
            EXPECT_EQ(shortAt, kRows);
            EXPECT_EQ(committed, 0);
            EXPECT_EQ(ReadFile("full.tif"), rows);
        } else {
            if (shortAt < kRows) {
                // With room again, the handle still writes nothing.
                EXPECT_NE(_lwrite(h, rows.data(), kRow), kRow);
                EXPECT_EQ(_lcommit(h), HFILE_ERROR);
            } else {
                EXPECT_EQ(committed, HFILE_ERROR);
            }
            EXPECT_EQ(ReadFile("full.tif"), old);
        }
        EXPECT_EQ(Entries(), std::vector<std::string>{"full.tif"});
    }
}

}  // namespace
