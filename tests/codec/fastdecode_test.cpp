// The fast decoder (DecodeCutRow, DecodeCutRows) against DecodeCutLine, the
// codec's plain decoder: on records of every shape, the same result and the
// same pixels, nothing written at or past the row's size and nothing read
// past the record (each record is held in a buffer of exactly its length,
// where the address sanitizer sees a read past it).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "cutcodec.h"
#include "cutfile.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kGuard = 64;
constexpr uint8_t kGuardByte = 0x5A;

struct Case {
    Bytes record;
    WORD pixelsSize;
};

// What DecodeCutLine gives: the result and the pixels it wrote.
struct Decoded {
    int16_t last;
    Bytes pixels;
};

Decoded Plain(const Case& c) {
    Bytes row(c.pixelsSize + kGuard, kGuardByte);
    std::vector<char> record(c.record.begin(), c.record.end());
    const int16_t last =
        DecodeCutLine(reinterpret_cast<LPSTR>(row.data()), c.pixelsSize,
                      record.empty() ? nullptr : record.data(), static_cast<WORD>(record.size()));
    return {last, Bytes(row.begin(), row.begin() + (last + 1))};
}

// A row buffer for the fast decoder: pixelsSize bytes (of a filler that
// no test record writes everywhere) and guard bytes after them.
struct Row {
    explicit Row(WORD size) : bytes(size + kGuard, 0xC3), size(size) {}
    bool GuardIntact() const {
        return std::all_of(bytes.begin() + size, bytes.end(), [](uint8_t b) { return b == 0xC3; });
    }
    Bytes bytes;
    WORD size;
};

std::string Describe(const Case& c) {
    std::string s = "record of " + std::to_string(c.record.size()) + " bytes into " +
                    std::to_string(c.pixelsSize) + " pixels:";
    for (size_t i = 0; i < c.record.size() && i < 48; i++) {
        static const char digits[] = "0123456789ABCDEF";
        s += ' ';
        s += digits[c.record[i] >> 4];
        s += digits[c.record[i] & 15];
    }
    return s + (c.record.size() > 48 ? " ..." : "");
}

// Packets of random kinds and lengths (short ones mostly, any from 1 to
// 127 now and then, runs of 1 among them), then an end byte 00 or 80 or
// none, then bytes that must not be read; cut short at a random byte
// (inside a packet, or in the bytes after the end) one time in three; into
// a row that holds the pixels exactly, fewer, more, or very few.
Case RandomCase(std::mt19937& rng) {
    auto below = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    Case c;
    int pixels = 0;
    const int packets = below(4) == 0 ? below(4) : below(600);
    const int longest = below(3) == 0 ? 127 : 1 + below(24);
    for (int p = 0; p < packets && pixels < 3000; p++) {
        const int n = 1 + below(longest);
        if (below(2) == 0) {
            c.record.push_back(static_cast<uint8_t>(0x80 | n));
            c.record.push_back(static_cast<uint8_t>(rng()));
        } else {
            c.record.push_back(static_cast<uint8_t>(n));
            for (int k = 0; k < n; k++)
                c.record.push_back(static_cast<uint8_t>(rng()));
        }
        pixels += n;
    }
    const int end = below(3);
    if (end != 2)
        c.record.push_back(end == 0 ? 0x00 : 0x80);
    for (int k = below(3) == 0 ? below(40) : 0; k > 0; k--)
        c.record.push_back(static_cast<uint8_t>(0x81 + below(0x7F)));  // runs that must not show
    if (below(3) == 0 && !c.record.empty())
        c.record.resize(static_cast<size_t>(below(static_cast<int>(c.record.size()) + 1)));
    if (c.record.size() > CUT_ROW_MAX)
        c.record.resize(CUT_ROW_MAX);
    switch (below(5)) {
        case 0:
            c.pixelsSize = static_cast<WORD>(std::min(pixels, 2560));
            break;
        case 1:
            c.pixelsSize = static_cast<WORD>(below(std::min(pixels, 2560) + 1));
            break;
        case 2:
            c.pixelsSize = static_cast<WORD>(below(40));
            break;
        default:
            c.pixelsSize = 2560;
            break;
    }
    return c;
}

// Records of random bytes, the encoder's records of random rows, and the
// shapes at the edges: no bytes, end bytes alone, a short packet whose 16
// bytes reach exactly to the record's end or to the row's end.
std::vector<Case> Cases() {
    std::vector<Case> cases = {
        {{}, 2560},           {{0x00}, 2560},       {{0x80}, 2560},
        {{0x00, 0x00}, 2560}, {{0x81, 5}, 2560},    {{0x85}, 2560},
        {{0x03, 1, 2}, 2560}, {{0x90, 7, 0x00}, 0}, {{0x83, 6, 0x80, 9, 9}, 2},
    };
    std::mt19937 rng(1606);
    for (int i = 0; i < 4000; i++)
        cases.push_back(RandomCase(rng));
    for (int i = 0; i < 300; i++) {
        Case c;
        c.record.resize(rng() % 300);
        for (uint8_t& b : c.record)
            b = static_cast<uint8_t>(rng());
        c.pixelsSize = static_cast<WORD>(rng() % 2 == 0 ? 2560 : rng() % 64);
        cases.push_back(c);
    }
    for (int i = 0; i < 300; i++) {
        std::vector<char> row(1 + rng() % 2560);
        int run = 1 + static_cast<int>(rng() % 9);
        for (size_t x = 0; x < row.size(); x++)
            row[x] = static_cast<char>(x % run == 0 ? rng() % 4 : row[x - 1]);
        std::vector<char> record(CUT_RECORD_MAX);
        WORD n = EncodeCutLine(record.data(), CUT_RECORD_MAX, row.data(),
                               static_cast<int16_t>(row.size()));
        cases.push_back({Bytes(record.begin(), record.begin() + n), 2560});
    }
    // A literal of 1 to 16 pixels after a run, with its 16-byte load ending
    // 0 to 2 bytes before, at or after the record's end, into a row with
    // room for 16 pixels more or for fewer.
    for (int n = 1; n <= 16; n++)
        for (int extra = 0; extra <= 18; extra++)
            for (WORD size : {WORD(20 + n), WORD(5 + n + 15), WORD(5 + n + 16), WORD(2560)}) {
                Bytes r = {0x85, 0x11, static_cast<uint8_t>(n)};
                for (int k = 0; k < n; k++)
                    r.push_back(static_cast<uint8_t>(0x20 + k));
                for (int k = 0; k < extra; k++)
                    r.push_back(k == 0 ? 0x00 : 0xFF);
                cases.push_back({r, size});
            }
    return cases;
}

TEST(FastDecoder, GivesWhatThePlainDecoderGivesOnEveryRecord) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(Describe(c));
        const Decoded plain = Plain(c);
        Row row(c.pixelsSize);
        const Bytes record = c.record;  // exactly its length
        const int16_t last =
            DecodeCutRow(row.bytes.data(), c.pixelsSize, record.empty() ? nullptr : record.data(),
                         static_cast<WORD>(record.size()));
        ASSERT_EQ(last, plain.last);
        ASSERT_TRUE(std::equal(plain.pixels.begin(), plain.pixels.end(), row.bytes.begin()));
        ASSERT_TRUE(row.GuardIntact()) << "a byte written at or past the row's size";
    }
}

// Rows decoded together give what each gives alone, for every count of
// rows and whichever of them ends first.
TEST(FastDecoder, RowsDecodedTogetherGiveWhatEachGivesAlone) {
    const std::vector<Case> cases = Cases();
    std::mt19937 rng(77);
    for (int trial = 0; trial < 1500; trial++) {
        const int count = 1 + static_cast<int>(rng() % 5);
        std::vector<const Case*> chosen;
        std::vector<Bytes> records;
        for (int k = 0; k < count; k++) {
            chosen.push_back(&cases[rng() % cases.size()]);
            records.push_back(chosen.back()->record);
        }
        // One row size for all, as the callers use it.
        const WORD size = chosen[0]->pixelsSize;
        std::vector<Row> rows(static_cast<size_t>(count), Row(size));
        std::vector<LPBYTE> pixels;
        std::vector<const BYTE*> at;
        std::vector<WORD> lengths;
        for (int k = 0; k < count; k++) {
            pixels.push_back(rows[static_cast<size_t>(k)].bytes.data());
            at.push_back(records[static_cast<size_t>(k)].empty()
                             ? nullptr
                             : records[static_cast<size_t>(k)].data());
            lengths.push_back(static_cast<WORD>(records[static_cast<size_t>(k)].size()));
        }
        std::vector<int16_t> last(static_cast<size_t>(count), -2);
        DecodeCutRows(static_cast<int16_t>(count), pixels.data(), size, at.data(), lengths.data(),
                      last.data());
        for (int k = 0; k < count; k++) {
            Case alone = {records[static_cast<size_t>(k)], size};
            SCOPED_TRACE("row " + std::to_string(k) + " of " + std::to_string(count) + ", " +
                         Describe(alone));
            const Decoded plain = Plain(alone);
            const Row& row = rows[static_cast<size_t>(k)];
            ASSERT_EQ(last[static_cast<size_t>(k)], plain.last);
            ASSERT_TRUE(std::equal(plain.pixels.begin(), plain.pixels.end(), row.bytes.begin()));
            ASSERT_TRUE(row.GuardIntact()) << "a byte written at or past the row's size";
        }
    }
}

}  // namespace
