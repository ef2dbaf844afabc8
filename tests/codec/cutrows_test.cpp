// The rows of a large file on the band threads: whatever the threads, the
// size of the pieces read and of the bands, every row comes back in order
// with the record and the pixels the plain loop of ReadCutRecord and
// DecodeCutLine gives, and a file that ends inside a record, or a byte
// count above the limit, ends the rows at the same row as that loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "cutbytes.h"
#include "cutcodec.h"
#include "cutfile.h"
#include "cutrows.h"
#include "msgnums.h"
#include "tempdir.h"
#include "windows.h"

namespace {

// What one row gives: its record, or the decoded pixels and their last
// index.
struct Row {
    int16_t lastIndex = -1;
    std::string bytes;
    bool operator==(const Row&) const = default;
};

// What a read of the whole file gives: the rows before the first that could
// not be read, and the error code with that row's byte count.
struct Rows {
    std::vector<Row> rows;
    int16_t errorCode = 0;
    WORD failedByteCount = 0;
};

using cutbytes::Word;

// Records of every shape: empty, a few bytes, cut packets, 0x80 and 0x00
// end bytes, up to the limit, with random bytes or packets.
std::vector<std::string> MakeRecords(size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::string> records;
    for (size_t i = 0; i < count; i++) {
        std::string r;
        switch (random() % 6) {
            case 0:  // empty, or a few bytes of anything
                r.resize(random() % 4);
                break;
            case 1:  // long, of random bytes
                r.resize(random() % (CUT_RECORD_MAX + 1));
                break;
            default: {  // packets of 1 to 127, runs and literals
                size_t length = random() % 600;
                while (r.size() < length) {
                    int n = 1 + static_cast<int>(random() % 127);
                    if (random() % 2) {
                        r.push_back(static_cast<char>(0x80 | n));
                        r.push_back(static_cast<char>(random()));
                    } else {
                        r.push_back(static_cast<char>(n));
                        for (int k = 0; k < n; k++)
                            r.push_back(static_cast<char>(random()));
                    }
                }
                if (r.size() > CUT_RECORD_MAX)
                    r.resize(CUT_RECORD_MAX);
                if (random() % 3 == 0)
                    r.push_back(random() % 2 ? '\x80' : '\0');
                if (r.size() > CUT_RECORD_MAX)
                    r.resize(CUT_RECORD_MAX);
                break;
            }
        }
        for (char& c : r)
            if (c == '\0' && random() % 2)
                c = 1;
        records.push_back(r);
    }
    return records;
}

HFILE OpenAtRows(const std::filesystem::path& name, CutHeader* header) {
    OFSTRUCT of;
    HFILE h = OpenFile(name.c_str(), &of, OF_READ);
    if (h != HFILE_ERROR && ReadCutHeader(h, header) != 0) {
        _lclose(h);
        return HFILE_ERROR;
    }
    return h;
}

Rows PlainRows(const std::filesystem::path& name, bool decode) {
    CutHeader header;
    HFILE h = OpenAtRows(name, &header);
    Rows out;
    static char record[CUT_RECORD_MAX];
    static char pixels[CUT_ROW_MAX];
    for (LONG row = 1; h != HFILE_ERROR && row <= header.height; row++) {
        WORD byteCount = 0;
        out.errorCode = ReadCutRecord(h, record, &byteCount);
        if (out.errorCode != 0) {
            out.failedByteCount = byteCount;
            break;
        }
        Row r;
        if (decode) {
            r.lastIndex = DecodeCutLine(pixels, CUT_ROW_MAX, record, byteCount);
            r.bytes.assign(pixels, static_cast<size_t>(r.lastIndex + 1));
        } else {
            r.bytes.assign(record, byteCount);
        }
        out.rows.push_back(r);
    }
    if (h != HFILE_ERROR)
        _lclose(h);
    return out;
}

// The test's steps: a row's last index and its pixels, or its byte count
// and its record.
int16_t DecodedRow(LPBYTE out, LPBYTE pixels, int16_t lastIndex, const BYTE* record,
                   WORD recordLength) {
    (void)record;
    (void)recordLength;
    std::memcpy(out, &lastIndex, 2);
    std::memcpy(out + 2, pixels, static_cast<size_t>(lastIndex + 1));
    return static_cast<int16_t>(2 + lastIndex + 1);
}

int16_t RecordRow(LPBYTE out, LPBYTE pixels, int16_t lastIndex, const BYTE* record,
                  WORD recordLength) {
    (void)pixels;
    (void)lastIndex;
    std::memcpy(out, &recordLength, 2);
    std::memcpy(out + 2, record, recordLength);
    return static_cast<int16_t>(2 + recordLength);
}

Rows EngineRows(const std::filesystem::path& name, bool decode, bool fixedStride,
                int16_t* threads) {
    CutHeader header;
    HFILE h = OpenAtRows(name, &header);
    Rows out;
    if (h == HFILE_ERROR)
        return out;
    CutRowJob job;
    job.hFile = h;
    job.height = header.height;
    job.pixelsSize = decode ? CUT_ROW_MAX : 0;
    job.rowOutputMax = 2 + CUT_ROW_MAX;
    job.rowStride = fixedStride ? job.rowOutputMax : 0;
    job.step = decode ? DecodedRow : RecordRow;
    BeginCutRows(&job);
    *threads = job.threads;
    LONG nextRow = 1;
    while (const CutBand* band = NextCutBand(&job)) {
        EXPECT_EQ(band->firstRow, nextRow);
        const BYTE* at = band->output;
        for (int16_t i = 0; i < band->rows; i++) {
            int16_t first;
            std::memcpy(&first, at, 2);
            Row r;
            if (decode) {
                r.lastIndex = first;
                r.bytes.assign(reinterpret_cast<const char*>(at) + 2,
                               static_cast<size_t>(first + 1));
            } else {
                r.bytes.assign(reinterpret_cast<const char*>(at) + 2, static_cast<uint16_t>(first));
            }
            EXPECT_EQ(band->result[i], 2 + static_cast<int16_t>(r.bytes.size()));
            at += fixedStride ? job.rowOutputMax : band->result[i];
            out.rows.push_back(r);
        }
        EXPECT_EQ(band->outputBytes, at - band->output);
        nextRow += band->rows;
    }
    EXPECT_EQ(job.rowsHanded, static_cast<LONG>(out.rows.size()));
    out.errorCode = job.errorCode;
    out.failedByteCount = job.failedByteCount;
    if (job.errorCode != 0) {
        EXPECT_EQ(job.failedRow, static_cast<LONG>(out.rows.size()) + 1);
    }
    EndCutRows(&job);
    _lclose(h);
    return out;
}

class CutRowsTest : public TempDirTest {
  protected:
    // As many threads as asked for, however small the file.
    void SetUp() override {
        TempDirTest::SetUp();
        cutBytesPerThread = 1;
    }
    void TearDown() override {
        cutBytesPerThread = 256L * 1024;
        cutPieceBytes = CUT_PIECE_MAX;
        cutBandRecordBytes = 24576;
        SetBandThreads(0);
        TempDirTest::TearDown();
    }
};

// A file cut at a byte: inside a byte count, inside a record, at a record's
// end; or a byte count above the limit at a row.
struct Shape {
    const char* what;
    size_t rows;
    long cutAt;      // the file's size, from its end when negative; 0: whole
    long tooLongAt;  // the row (from 0) whose byte count is 2561; -1: none
};

TEST_F(CutRowsTest, RowsComeBackAsThePlainLoopReadsThem) {
    const Shape shapes[] = {
        {"whole", 3000, 0, -1},
        {"one row", 1, 0, -1},
        {"ends inside a count", 700, -1, -1},
        {"ends inside the last record", 900, -3, -1},
        {"ends after the header", 50, 6, -1},
        {"ends at a record's end", 400, 0, -1},
        {"count above the limit", 800, 0, 555},
        {"first count above the limit", 20, 0, 0},
    };
    const WORD pieceSizes[] = {CUT_PIECE_MAX, 4099, 700, 37};
    const WORD bandBytes[] = {24576, 3000, 1};
    unsigned seed = 1;
    for (const Shape& shape : shapes) {
        std::vector<std::string> records = MakeRecords(shape.rows, seed++);
        std::string file =
            cutbytes::CutOfRecords(CUT_ROW_MAX, static_cast<int16_t>(shape.rows), records);
        if (shape.tooLongAt >= 0) {
            records.resize(static_cast<size_t>(shape.tooLongAt));
            file = cutbytes::CutOfRecords(CUT_ROW_MAX, static_cast<int16_t>(shape.rows), records) +
                   Word(CUT_RECORD_MAX + 1) + std::string(CUT_RECORD_MAX + 1, 'x');
        }
        if (std::string(shape.what) == "ends at a record's end")
            file =
                cutbytes::CutOfRecords(CUT_ROW_MAX, static_cast<int16_t>(shape.rows + 5), records);
        if (shape.cutAt < 0)
            file.resize(file.size() - static_cast<size_t>(-shape.cutAt));
        else if (shape.cutAt > 0)
            file.resize(static_cast<size_t>(shape.cutAt));
        WriteFile(dir_ / "rows.cut", file);
        for (bool decode : {true, false}) {
            const Rows plain = PlainRows(dir_ / "rows.cut", decode);
            for (int16_t threads : {1, 2, 5}) {
                for (WORD piece : pieceSizes) {
                    for (WORD band : bandBytes) {
                        for (bool fixed : {false, true}) {
                            SCOPED_TRACE(testing::Message()
                                         << shape.what << ", decoded " << decode << ", threads "
                                         << threads << ", pieces " << piece << ", band bytes "
                                         << band << ", stride " << fixed);
                            SetBandThreads(threads);
                            cutPieceBytes = piece;
                            cutBandRecordBytes = band;
                            int16_t working = -1;
                            const Rows engine =
                                EngineRows(dir_ / "rows.cut", decode, fixed, &working);
                            const long left = static_cast<long>(file.size()) - 6;
                            EXPECT_EQ(working, threads < 2      ? 0
                                               : left < threads ? std::max(2L, left)
                                                                : threads);
                            ASSERT_EQ(engine.rows.size(), plain.rows.size());
                            for (size_t i = 0; i < plain.rows.size(); i++)
                                ASSERT_TRUE(engine.rows[i] == plain.rows[i]) << "row " << i + 1;
                            EXPECT_EQ(engine.errorCode, plain.errorCode);
                            EXPECT_EQ(engine.failedByteCount, plain.failedByteCount);
                        }
                    }
                }
            }
        }
        // The cases are what they say.
        const bool whole = shape.cutAt == 0 && shape.tooLongAt < 0 &&
                           std::string(shape.what) != "ends at a record's end";
        EXPECT_EQ(PlainRows(dir_ / "rows.cut", false).errorCode, whole ? 0 : IDS_ERROR_READING)
            << shape.what;
    }
}

// The engine serves a regular file of at least the threshold's pixels with
// threads to use; a small picture, one thread or a pipe is read row by row.
// The threads a job starts follow the file's size: two for a small one,
// one for each cutBytesPerThread of a larger one, no more than
// GetBandThreads gives.
TEST_F(CutRowsTest, TheThreadsFollowTheFilesSize) {
    WriteFile(dir_ / "rows.cut",
              cutbytes::CutOfRecords(CUT_ROW_MAX, 200, std::vector<std::string>(200, "ab")));
    SetBandThreads(8);
    for (LONG perThread : {1L << 20, 200L, 100L, 1L}) {
        SCOPED_TRACE(perThread);
        cutBytesPerThread = perThread;
        int16_t working = -1;
        const Rows rows = EngineRows(dir_ / "rows.cut", false, false, &working);
        EXPECT_EQ(rows.rows.size(), 200u);
        const LONG share = 800 / perThread;  // 200 records of 4 bytes
        EXPECT_EQ(working, share < 2 ? 2 : share > 8 ? 8 : share);
    }
}

TEST_F(CutRowsTest, OnlyLargeRegularFilesWithThreadsAreRead) {
    WriteFile(dir_ / "big.cut", cutbytes::CutOfRecords(CUT_ROW_MAX, 1000, MakeRecords(5, 1)));
    CutHeader header;
    HFILE h = OpenAtRows(dir_ / "big.cut", &header);
    ASSERT_NE(h, HFILE_ERROR);
    const LONG minimum = cutRowsMinimumPixels;
    SetBandThreads(4);
    cutRowsMinimumPixels = 2560L * 1000;
    EXPECT_TRUE(CutRowsApply(h, 2560, 1000));
    EXPECT_EQ(_llseek(h, 0, 1), 6) << "the file is where it was";
    EXPECT_FALSE(CutRowsApply(h, 2560, 999));
    SetBandThreads(1);
    EXPECT_FALSE(CutRowsApply(h, 2560, 1000));
    cutRowsMinimumPixels = minimum;
    _lclose(h);
}

}  // namespace
