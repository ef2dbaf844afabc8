// The fast row path gives the bytes of the plain decoder and packer on
// every record.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "cutcodec.h"
#include "tiff.h"

namespace {

// The plain routines' packed row of a record: DecodeCutLine into a row of
// ROW_SIZE pixels, then PackBilevelRow.
std::vector<BYTE> PlainRow(std::vector<BYTE> record) {
    static BYTE pixels[ROW_SIZE];
    static BYTE packed[RECORD_SIZE + 1];
    int16_t last = DecodeCutLine((LPSTR)pixels, ROW_SIZE, (LPSTR)record.data(),
                                 static_cast<WORD>(record.size()));
    int16_t n = PackBilevelRow(packed, pixels, last);
    return std::vector<BYTE>(packed, packed + n);
}

std::vector<BYTE> FastRow(const std::vector<BYTE>& record) {
    static BYTE packed[RECORD_SIZE + 1];
    static BYTE pixels[ROW_SIZE];
    int16_t n = DecodeBilevelRow(packed, record.data(), static_cast<WORD>(record.size()), pixels);
    return std::vector<BYTE>(packed, packed + n);
}

std::vector<BYTE> Encoded(const std::vector<BYTE>& pixels) {
    std::vector<BYTE> record(CUT_RECORD_MAX);
    WORD n = EncodeCutLine((LPSTR)record.data(), CUT_RECORD_MAX, (LPSTR)pixels.data(),
                           static_cast<int16_t>(pixels.size()));
    record.resize(n);
    return record;
}

// Records of every shape the reader can pass on: encoded rows of runs and
// literals of every length at every bit offset, rows wider than a strip,
// records cut inside a packet or ending early, and random bytes.
std::vector<std::vector<BYTE>> Records() {
    std::vector<std::vector<BYTE>> records;
    std::mt19937 rng(12);
    auto value = [&](int kind) -> BYTE {
        switch (kind) {
            case 0:
                return static_cast<BYTE>(rng());
            case 1:
                return rng() % 3 == 0 ? 0 : static_cast<BYTE>(rng());
            default:
                return static_cast<BYTE>(rng() % 4);  // 0..3: every mode's both bits
        }
    };
    for (int i = 0; i < 600; i++) {
        int width = i < 200 ? 1 + i : static_cast<int>(1 + rng() % ROW_SIZE);
        int maxRun = 1 + static_cast<int>(rng() % (i % 3 == 0 ? 300 : 9));
        int kind = i % 3;
        std::vector<BYTE> pixels;
        while (static_cast<int>(pixels.size()) < width) {
            int n = 1 + static_cast<int>(rng() % maxRun);
            BYTE v = value(kind);
            bool literal = rng() % 2 == 0;
            for (; n > 0 && static_cast<int>(pixels.size()) < width; n--)
                pixels.push_back(literal ? value(kind) : v);
        }
        records.push_back(Encoded(pixels));
    }
    // Runs of 1 to 127 after 0 to 7 pixels, so a run starts and ends at
    // every bit of a byte; literals of 1 to 127 in the same way.
    for (int lead = 0; lead < 8; lead++)
        for (int n = 1; n <= CUT_PACKET_MAX; n++) {
            std::vector<BYTE> run, literal;
            if (lead > 0) {
                run = {static_cast<BYTE>(lead)};
                for (int k = 0; k < lead; k++)
                    run.push_back(static_cast<BYTE>(k + 1));
            }
            literal = run;
            run.insert(run.end(), {static_cast<BYTE>(0x80 | n), 7, 0x81, 0, 0x00});
            literal.push_back(static_cast<BYTE>(n));
            for (int k = 0; k < n; k++)
                literal.push_back(static_cast<BYTE>(k % 3 == 0 ? 0 : k));
            literal.push_back(0x00);
            records.push_back(run);
            records.push_back(literal);
        }
    // More pixels than a strip holds: 30 runs of 127 (3810 pixels), and the
    // same cut before its end byte, inside a packet header's value, inside a
    // literal.
    std::vector<BYTE> wide;
    for (int k = 0; k < 30; k++)
        wide.insert(wide.end(), {0xFF, static_cast<BYTE>(k % 2 ? 9 : 0)});
    records.push_back(wide);
    records.push_back({0xFF});
    records.push_back({0x05, 1, 2});
    records.push_back({0x7F, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1});
    // Empty and end-only records, the full-record end byte, and headers that
    // end the row in the middle of a literal of the largest size.
    records.push_back({});
    records.push_back({0x00});
    records.push_back({0x80});
    records.push_back({0x83, 5, 0x80, 0x83, 0});
    std::vector<BYTE> literals;
    for (int k = 0; k < 21; k++) {
        literals.push_back(0x7F);
        for (int j = 0; j < 127; j++)
            literals.push_back(static_cast<BYTE>(rng() % 3));
    }
    records.push_back(literals);
    // Random bytes of every length up to a whole record.
    for (int i = 0; i < 400; i++) {
        std::vector<BYTE> noise(rng() % (i < 100 ? 40 : CUT_RECORD_MAX + 1));
        for (BYTE& b : noise)
            b = static_cast<BYTE>(rng());
        records.push_back(noise);
    }
    return records;
}

class FastRowsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        convMode = IDM_MODEA;
        modeBModulus = 2;
        bitsPerPixel = 1;
        pixelsPerByte = 8;
    }
};

TEST_F(FastRowsTest, EveryRecordPacksAsThePlainRoutinesPackIt) {
    const std::vector<std::vector<BYTE>> records = Records();
    for (int16_t mode : {IDM_MODEA, IDM_MODEB, IDM_MODEC}) {
        convMode = mode;
        ASSERT_TRUE(FastRowsApply());
        for (size_t i = 0; i < records.size(); i++) {
            ASSERT_EQ(FastRow(records[i]), PlainRow(records[i]))
                << "mode " << mode << ", record " << i << " of " << records[i].size() << " bytes";
        }
    }
}

TEST_F(FastRowsTest, OnlyTheUsualFormatAndTheThreeModesTakeIt) {
    EXPECT_TRUE(FastRowsApply());
    bitsPerPixel = 2;
    EXPECT_FALSE(FastRowsApply());
    bitsPerPixel = 1;
    pixelsPerByte = 4;
    EXPECT_FALSE(FastRowsApply());
    pixelsPerByte = 8;
    convMode = 1080;
    EXPECT_FALSE(FastRowsApply());
}

}  // namespace
