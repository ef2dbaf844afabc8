// The line codec: the worked rows, the capacity limit, random rows at many
// capacities, and the decoder on records that overrun either bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "cutcodec.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

Bytes Repeat(uint8_t value, size_t count) {
    return Bytes(count, value);
}

// first, first + 1, ... (count values, wrapping at 256)
Bytes Ascending(uint8_t first, size_t count) {
    Bytes b(count);
    for (size_t i = 0; i < count; i++)
        b[i] = static_cast<uint8_t>(first + i);
    return b;
}

LPSTR Chars(Bytes& b) {
    return reinterpret_cast<LPSTR>(b.data());
}

std::string Hex(const Bytes& b) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < b.size(); i++) {
        if (i)
            s += ' ';
        s += digits[b[i] >> 4];
        s += digits[b[i] & 15];
    }
    return s;
}

// Encodes into a buffer with guard bytes after the capacity; checks that
// the guard survived and returns the record.
Bytes Encode(Bytes row, WORD capacity) {
    const size_t guard = 64;
    Bytes buffer(capacity + guard, 0xA5);
    WORD n = EncodeCutLine(Chars(buffer), capacity, Chars(row), static_cast<int16_t>(row.size()));
    EXPECT_LE(n, capacity);
    for (size_t i = capacity; i < buffer.size(); i++) {
        if (buffer[i] != 0xA5) {
            ADD_FAILURE() << "byte " << i << " written past capacity " << capacity;
            break;
        }
    }
    buffer.resize(n);
    return buffer;
}

// Decodes a record held in a buffer of exactly its length (the address
// sanitizer sees any read past it) into a row buffer of pixelsSize bytes
// followed by guard bytes. Returns the decoder's result; *row receives the
// pixels written.
int16_t Decode(Bytes record, WORD pixelsSize, Bytes* row) {
    const size_t guard = 64;
    Bytes pixels(pixelsSize + guard, 0x5A);
    std::vector<char> exact(record.begin(), record.end());
    int16_t last = DecodeCutLine(Chars(pixels), pixelsSize, exact.empty() ? nullptr : exact.data(),
                                 static_cast<WORD>(record.size()));
    EXPECT_GE(last, -1);
    EXPECT_LT(last, static_cast<int32_t>(pixelsSize));
    for (size_t i = static_cast<size_t>(last + 1); i < pixels.size(); i++) {
        if (pixels[i] != 0x5A) {
            ADD_FAILURE() << "pixel " << i << " written after the last index " << last;
            break;
        }
    }
    pixels.resize(static_cast<size_t>(last + 1));
    *row = pixels;
    return last;
}

struct WorkedRow {
    const char* name;
    Bytes pixels;
    WORD capacity;
    Bytes record;
    WORD encodeResult;
    int16_t decodeResult;
};

// 2560 pixels that alternate in pairs: 01 01 02 02 01 01 ...
Bytes Pairs2560() {
    Bytes b(2560);
    for (size_t i = 0; i < b.size(); i++)
        b[i] = (i / 2) % 2 == 0 ? 1 : 2;
    return b;
}

Bytes LiteralPackets(const Bytes& pixels, std::initializer_list<size_t> sizes) {
    Bytes r;
    size_t at = 0;
    for (size_t n : sizes) {
        r.push_back(static_cast<uint8_t>(n));
        r.insert(r.end(), pixels.begin() + at, pixels.begin() + at + n);
        at += n;
    }
    return r;
}

std::vector<WorkedRow> WorkedRows() {
    std::vector<WorkedRow> rows = {
        {"empty", {}, 2560, {0x00, 0x00}, 2, -1},
        {"one pixel", {0x05}, 2560, {0x01, 0x05, 0x00}, 3, 0},
        {"two equal", {0x05, 0x05}, 2560, {0x82, 0x05, 0x00}, 3, 1},
        {"pair stays literal", {1, 2, 2}, 2560, {0x03, 1, 2, 2, 0x00}, 5, 2},
        {"third equal splits", {1, 2, 2, 2}, 2560, {0x01, 1, 0x83, 2, 0x00}, 5, 3},
        {"run then literal", {1, 1, 2, 3}, 2560, {0x82, 1, 0x02, 2, 3, 0x00}, 6, 3},
        {"three runs of two", {3, 3, 4, 4, 5, 5}, 2560, {0x82, 3, 0x82, 4, 0x82, 5, 0x00}, 7, 5},
        {"literal, split, run",
         {9, 1, 2, 2, 3, 3, 3},
         2560,
         {0x04, 9, 1, 2, 2, 0x83, 3, 0x00},
         8,
         6},
        {"run inside literals", {1, 2, 2, 2, 2, 3}, 2560, {0x01, 1, 0x84, 2, 0x01, 3, 0x00}, 7, 5},
        {"run of 128", Repeat(7, 128), 2560, {0xFF, 7, 0x01, 7, 0x00}, 5, 127},
        {"run of 130", Repeat(7, 130), 2560, {0xFF, 7, 0x83, 7, 0x00}, 5, 129},
        {"literal of 130", Ascending(1, 130), 2560,
         Concat({{0x7F}, Ascending(1, 127), {0x03, 0x80, 0x81, 0x82, 0x00}}), 133, 129},
        {"124 values then 4 equal", Concat({Ascending(1, 124), Repeat(0xC8, 4)}), 2560,
         Concat({{0x7C}, Ascending(1, 124), {0x84, 0xC8, 0x00}}), 128, 127},
        {"125 values then 4 equal", Concat({Ascending(1, 125), Repeat(0xC8, 4)}), 2560,
         Concat({{0x7F}, Ascending(1, 125), {0xC8, 0xC8, 0x82, 0xC8, 0x00}}), 131, 128},
        {"capacity 6", Ascending(1, 10), 6, {0x03, 1, 2, 3, 0x80}, 5, 2},
        // The capacity is reached on the last pixel: the end byte says so,
        // yet every pixel is in the record.
        {"capacity 6 on the last pixel", Ascending(1, 3), 6, {0x03, 1, 2, 3, 0x80}, 5, 2},
        {"capacity 4", Ascending(1, 10), 4, {0x01, 1, 0x80}, 3, 0},
        {"capacity 5 after a run",
         {1, 1, 1, 1, 2, 2, 2, 2, 3, 4},
         5,
         {0x84, 1, 0x01, 2, 0x80},
         5,
         4},
    };

    Bytes distinct = Ascending(0, 2560);  // neighbours always differ
    Bytes literals = LiteralPackets(distinct, {127, 127, 127, 127, 127, 127, 127, 127, 127, 127,
                                               127, 127, 127, 127, 127, 127, 127, 127, 127, 125});
    literals.push_back(0x80);
    rows.push_back({"2560 distinct neighbours", distinct, 2560, literals, 2559, 2537});

    Bytes pairs;
    for (int i = 0; i < 1278; i++)
        pairs.insert(pairs.end(), {0x82, static_cast<uint8_t>(i % 2 == 0 ? 1 : 2)});
    pairs.insert(pairs.end(), {0x01, 0x01, 0x80});
    rows.push_back({"2560 pixels in pairs", Pairs2560(), 2560, pairs, 2559, 2556});

    Bytes runs;
    for (int i = 0; i < 20; i++)
        runs.insert(runs.end(), {0xFF, 0x03});
    runs.insert(runs.end(), {0x94, 0x03, 0x00});
    rows.push_back({"2560 equal", Repeat(3, 2560), 2560, runs, 43, 2559});
    return rows;
}

TEST(LineCodec, WorkedRowsEncodeExactlyAndDecodeBack) {
    for (const WorkedRow& w : WorkedRows()) {
        SCOPED_TRACE(w.name);
        Bytes record = Encode(w.pixels, w.capacity);
        EXPECT_EQ(record.size(), w.encodeResult);
        EXPECT_EQ(Hex(record), Hex(w.record));
        // Cut exactly when the record decodes to fewer pixels than the row.
        EXPECT_EQ(EncodedLineIsCut() != 0,
                  static_cast<size_t>(w.decodeResult + 1) < w.pixels.size());

        Bytes row;
        int16_t last = Decode(w.record, 2560, &row);
        EXPECT_EQ(last, w.decodeResult);
        // The row back, or the prefix that fitted before the capacity.
        Bytes prefix(w.pixels.begin(), w.pixels.begin() + (last + 1));
        EXPECT_EQ(Hex(row), Hex(prefix));
    }
}

// After a call the descriptor holds the last pixel written or consumed and
// the position just past the record's end byte.
TEST(LineCodec, DescriptorIsLeftAtTheLastPixelAndPastTheEndByte) {
    Bytes row = {1, 2, 2, 2, 2, 3};
    Bytes record(16);
    WORD n = EncodeCutLine(Chars(record), 16, Chars(row), 6);
    EXPECT_EQ(cutLine.pixelRow, Chars(row) + 5);
    EXPECT_EQ(cutLine.lastPixel, Chars(row) + 5);
    EXPECT_EQ(cutLine.record, Chars(record) + n);
    EXPECT_EQ(cutLine.recordSize, 16);

    Bytes stopped = Ascending(1, 10);
    EncodeCutLine(Chars(record), 6, Chars(stopped), 10);
    EXPECT_EQ(cutLine.pixelRow, Chars(stopped) + 2);  // 01 02 03 were encoded
    EXPECT_EQ(cutLine.record, Chars(record) + 5);

    Bytes pixels(10);
    Bytes in = {0x02, 1, 2, 0x80, 9, 9};
    DecodeCutLine(Chars(pixels), 10, Chars(in), 6);
    EXPECT_EQ(cutLine.pixelRow, Chars(pixels) + 1);
    EXPECT_EQ(cutLine.record, Chars(in) + 4);
}

// Rows of few runs surely fit a record of 2560 bytes, without being
// encoded; rows of many runs must be encoded to tell, whether or not they
// fit in the end.
TEST(LineCodec, ARowOfFewRunsSurelyFits) {
    auto periodic = [](size_t length, size_t period) {
        Bytes b(length);
        for (size_t i = 0; i < length; i++)
            b[i] = static_cast<uint8_t>((i / period) % 2);
        return b;
    };
    struct Case {
        const char* what;
        Bytes row;
        WORD capacity;
        bool surely;
    };
    const Case cases[] = {
        {"no pixels", {}, 2560, true},
        {"one pixel", {7}, 5, true},
        {"one pixel in a record of 3 bytes (ended by 0x80, whole)", {7}, 3, false},
        {"2560 equal", Repeat(3, 2560), 2560, true},
        {"2560 in threes", periodic(2560, 3), 2560, true},
        {"2560 in pairs (cut)", Pairs2560(), 2560, false},
        {"2560 distinct neighbours (cut)", Ascending(0, 2560), 2560, false},
        {"1000 distinct neighbours", Ascending(0, 1000), 2560, true},
        {"10 equal in a record of 5 bytes", Repeat(1, 10), 5, true},
        {"4 distinct in a record of 6 bytes (cut)", Ascending(1, 4), 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes row = c.row;
        EXPECT_EQ(CutLineSurelyFits(Chars(row), static_cast<int16_t>(row.size()), c.capacity) != 0,
                  c.surely);
    }
}

// count run packets of 127 pixels of value v
Bytes RunPackets(size_t count, uint8_t v) {
    Bytes r;
    for (size_t i = 0; i < count; i++)
        r.insert(r.end(), {0xFF, v});
    return r;
}

struct DecodeCase {
    const char* name;
    Bytes record;
    WORD pixelsSize;
    Bytes pixels;  // what is written
    int16_t result;
    int16_t end;  // the end byte it stopped at, -1 for a bound
};

// Records the encoder never writes, records that end early, and records
// that describe more pixels than the row holds.
TEST(LineCodec, DecoderStopsAtTheEndByteOrTheFirstBound) {
    std::vector<DecodeCase> cases = {
        {"end byte 80 alone", {0x80}, 2560, {}, -1, 0x80},
        {"end byte 00 alone", {0x00}, 2560, {}, -1, 0x00},
        {"no bytes at all", {}, 2560, {}, -1, -1},
        {"run of one", {0x81, 5, 0x00}, 2560, {5}, 0, 0x00},
        {"bytes after 80 are not read", {0x02, 1, 2, 0x80, 9, 9}, 2560, {1, 2}, 1, 0x80},
        {"no end byte", {0x02, 1, 2}, 2560, {1, 2}, 1, -1},
        {"literal cut by the record's end", {0x05, 1, 2}, 2560, {1, 2}, 1, -1},
        {"run header without its value", {0x01, 4, 0x85}, 2560, {4}, 0, -1},
        {"run longer than the row", {0xFF, 7, 0x00}, 10, Repeat(7, 10), 9, -1},
        {"literal longer than the row", {0x05, 1, 2, 3, 4, 5, 0x00}, 3, {1, 2, 3}, 2, -1},
        {"row full after one packet", {0x83, 6, 0x82, 8, 0x00}, 3, {6, 6, 6}, 2, -1},
        {"row filled exactly", {0x83, 6, 0x80}, 3, {6, 6, 6}, 2, 0x80},
        {"row of no bytes", {0x83, 6, 0x00}, 0, {}, -1, -1},
        {"packets up to the last pixel",
         Concat({{0xFF, 1}, {0x7F}, Ascending(0, 127), {0x82, 9, 0x00}}), 256,
         Concat({Repeat(1, 127), Ascending(0, 127), {9, 9}}), 255, 0x00},
        {"21 full runs into a 2560 row", Concat({RunPackets(21, 0x11), {0x00}}), 2560,
         Repeat(0x11, 2560), 2559, -1},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes row;
        EXPECT_EQ(Decode(c.record, c.pixelsSize, &row), c.result);
        EXPECT_EQ(Hex(row), Hex(c.pixels));
        EXPECT_EQ(cutLineEnd, c.end);
    }
}

// A record read past its length: the bytes beyond the given length hold a
// packet that would change the row if it were read.
TEST(LineCodec, DecoderReadsNothingPastTheRecordLength) {
    Bytes record = {0x82, 4, 0x83, 9, 0x00};
    for (WORD length = 0; length <= record.size(); length++) {
        SCOPED_TRACE(length);
        Bytes pixels(16, 0);
        int16_t last = DecodeCutLine(Chars(pixels), 16, Chars(record), length);
        EXPECT_LE(cutLine.record, Chars(record) + length);
        int16_t expected = length < 2 ? -1 : (length < 4 ? 1 : 4);
        EXPECT_EQ(last, expected);
    }
}

// A decoded row's untouched tail keeps what the buffer held.
TEST(LineCodec, DecoderLeavesTheRestOfTheRowAsItWas) {
    Bytes pixels(8, 0xEE);
    Bytes record = {0x83, 1, 0x00};
    EXPECT_EQ(DecodeCutLine(Chars(pixels), 8, Chars(record), 3), 2);
    EXPECT_EQ(Hex(pixels), "01 01 01 EE EE EE EE EE");
}

// Packets of every short length and a few long ones, after a lead of 0 to
// 3 pixels, placed so that they end exactly at the record's end and at the
// row's end, or are cut by either: the decoder reads and writes nothing
// beyond the packet (Decode watches the bytes after the row, the address
// sanitizer the bytes after the record).
TEST(LineCodec, PacketsOfEveryShortLengthStayWithinBothBuffers) {
    std::vector<int> lengths = {64, 127};
    for (int n = 1; n <= 40; n++)
        lengths.push_back(n);
    for (int lead = 0; lead <= 3; lead++) {
        for (int n : lengths) {
            for (bool run : {false, true}) {
                Bytes leadPixels;
                for (int i = 0; i < lead; i++)
                    leadPixels.push_back(static_cast<uint8_t>(0xE0 + i));
                Bytes packetPixels =
                    run ? Repeat(0x3C, static_cast<size_t>(n))
                        : Ascending(static_cast<uint8_t>(n), static_cast<size_t>(n));
                Bytes record;
                if (lead > 0)
                    record = Concat({{static_cast<uint8_t>(lead)}, leadPixels});
                if (run)
                    record = Concat({record, {static_cast<uint8_t>(0x80 + n), 0x3C}});
                else
                    record = Concat({record, {static_cast<uint8_t>(n)}, packetPixels});
                Bytes whole = Concat({leadPixels, packetPixels});
                WORD total = static_cast<WORD>(whole.size());
                SCOPED_TRACE(testing::Message() << "lead " << lead << " n " << n << " run " << run);

                struct {
                    Bytes record;
                    WORD pixelsSize;
                    size_t pixels;  // how many of `whole` come out
                } cases[] = {
                    {record, total, whole.size()},                    // both buffers end there
                    {Concat({record, {0x00}}), total, whole.size()},  // row ends there
                    {record, 2560, whole.size()},                     // record ends there
                    {record, static_cast<WORD>(total - 1), whole.size() - 1},  // row cuts it
                    {Bytes(record.begin(), record.end() - 1), 2560,            // record cuts it
                     run ? static_cast<size_t>(lead) : whole.size() - 1},
                };
                for (const auto& c : cases) {
                    Bytes row;
                    int16_t last = Decode(c.record, c.pixelsSize, &row);
                    EXPECT_EQ(last, static_cast<int16_t>(c.pixels) - 1);
                    EXPECT_EQ(Hex(row), Hex(Bytes(whole.begin(), whole.begin() + c.pixels)));
                }
            }
        }
    }
}

TEST(LineCodec, CapacityThreeHoldsOnePixel) {
    for (Bytes row : {Bytes{}, Bytes{9}, Bytes{9, 9}, Bytes{9, 8}, Repeat(4, 300)}) {
        SCOPED_TRACE(Hex(row));
        Bytes record = Encode(row, 3);
        if (row.empty())
            EXPECT_EQ(Hex(record), "00 00");
        else
            EXPECT_EQ(Hex(record), "01 " + Hex({row[0]}) + " 80");
    }
}

// No caller passes these; nothing may be written past the capacity.
TEST(LineCodec, CapacityBelowThreeWritesOnlyWhatFits) {
    struct {
        WORD capacity;
        Bytes row;
        const char* record;
    } cases[] = {
        {0, {}, ""},  {1, {}, "00"},  {2, {}, "00 00"},
        {0, {5}, ""}, {1, {5}, "80"}, {2, {5, 6}, "80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capacity);
        EXPECT_EQ(Hex(Encode(c.row, c.capacity)), c.record);
    }
}

TEST(LineCodec, RunsOfWholePacketsEndWithZero) {
    for (size_t packets : {1, 2, 5, 20}) {
        Bytes record = Encode(Repeat(0x42, packets * 127), 2560);
        Bytes expected;
        for (size_t i = 0; i < packets; i++)
            expected.insert(expected.end(), {0xFF, 0x42});
        expected.push_back(0x00);
        EXPECT_EQ(Hex(record), Hex(expected)) << packets;
    }
}

// A row of runs and literals of random lengths over a few values, so runs
// of two and three and packets of 127 all occur.
Bytes RandomRow(std::mt19937& rng, size_t length) {
    Bytes row;
    std::uniform_int_distribution<int> kind(0, 4);
    std::uniform_int_distribution<int> value(0, 255);
    std::uniform_int_distribution<int> small(0, 3);
    while (row.size() < length) {
        int k = kind(rng);
        size_t n;
        if (k == 0) {  // a run
            n = std::uniform_int_distribution<size_t>(2, 300)(rng);
            row.insert(row.end(), n, static_cast<uint8_t>(value(rng)));
        } else if (k == 1) {  // few values: short runs mixed with literals
            n = std::uniform_int_distribution<size_t>(1, 60)(rng);
            for (size_t i = 0; i < n; i++)
                row.push_back(static_cast<uint8_t>(small(rng)));
        } else if (k == 2) {  // runs of one to three pixels, the costliest per run
            n = std::uniform_int_distribution<size_t>(1, 3)(rng);
            uint8_t v = static_cast<uint8_t>(value(rng));
            if (!row.empty() && row.back() == v)
                v = static_cast<uint8_t>(v + 1);
            row.insert(row.end(), n, v);
        } else {  // noise
            n = std::uniform_int_distribution<size_t>(1, 200)(rng);
            for (size_t i = 0; i < n; i++)
                row.push_back(static_cast<uint8_t>(value(rng)));
        }
    }
    row.resize(length);
    return row;
}

// Checks the packets of a record the encoder wrote: literal packets of 1
// to 127 pixels, runs of 2 to 127, one end byte at the very end.
void CheckPackets(const Bytes& record) {
    size_t i = 0;
    while (i < record.size() && (record[i] & 0x7F) != 0) {
        uint8_t h = record[i];
        if (h & 0x80) {
            EXPECT_GE(h & 0x7F, 2) << "run of one at byte " << i;
            i += 2;
        } else {
            i += 1 + h;
        }
    }
    ASSERT_LT(i, record.size()) << "no end byte";
    EXPECT_EQ(i + 1, record.size()) << "bytes after the end byte";
}

// The packet rules one pixel at a time, on a growing vector: the model the
// encoder's exact bytes are compared with on random rows.
Bytes ModelEncode(const Bytes& row, size_t capacity) {
    enum { START, RUN, LITERAL } state = START;
    Bytes r;
    if (row.empty())
        return {0, 0};
    size_t header = 0;
    int k = 0;
    auto close = [&] { r[header] = static_cast<uint8_t>(state == RUN ? 0x80 + k : k); };
    auto open = [&](uint8_t p) {
        header = r.size();
        r.push_back(0);
        r.push_back(p);
        k = 1;
        state = START;
    };
    auto full = [&] { return r.size() + 2 >= capacity; };
    open(row[0]);
    if (full()) {
        close();
        r.push_back(0x80);
        return r;
    }
    for (size_t i = 1; i < row.size(); i++) {
        uint8_t p = row[i], q = row[i - 1];
        bool stored = false;
        if (k == 127) {
            close();
            open(p);
            stored = true;
        } else if (state == START) {
            if (p == q) {
                state = RUN;
                k = 2;
            } else {
                r.push_back(p);
                k = 2;
                state = LITERAL;
                stored = true;
            }
        } else if (state == RUN) {
            if (p == q) {
                k++;
            } else {
                close();
                open(p);
                stored = true;
            }
        } else if (p == q && row[i - 2] == q) {
            k -= 2;
            close();
            header = r.size() - 2;
            state = RUN;
            k = 3;
        } else {
            r.push_back(p);
            k++;
            stored = true;
        }
        if (stored && full()) {
            close();
            r.push_back(0x80);
            return r;
        }
    }
    close();
    r.push_back(0x00);
    return r;
}

TEST(LineCodec, RandomRowsRoundTripAtEveryCapacity) {
    std::mt19937 rng(20240229);
    std::vector<WORD> capacities;
    for (WORD c = 3; c <= 300; c++)
        capacities.push_back(c);
    for (WORD c = 301; c <= 2560; c += 37)
        capacities.push_back(c);
    capacities.push_back(2559);
    capacities.push_back(2560);

    for (WORD capacity : capacities) {
        for (int trial = 0; trial < 4; trial++) {
            size_t length = std::uniform_int_distribution<size_t>(0, 2560)(rng);
            if (trial == 0)
                length = std::uniform_int_distribution<size_t>(0, 8)(rng);
            Bytes row = RandomRow(rng, length);
            SCOPED_TRACE(testing::Message() << "capacity " << capacity << " length " << length);

            const bool surely =
                CutLineSurelyFits(Chars(row), static_cast<int16_t>(row.size()), capacity) != 0;
            Bytes record = Encode(row, capacity);
            const bool cut = EncodedLineIsCut() != 0;
            ASSERT_FALSE(record.empty());
            if (row.empty()) {
                EXPECT_FALSE(cut);
                EXPECT_EQ(Hex(record), "00 00");
                continue;
            }
            CheckPackets(record);
            ASSERT_EQ(Hex(record), Hex(ModelEncode(row, capacity)));

            Bytes back;
            int16_t last = Decode(record, 2560, &back);
            ASSERT_EQ(back.size(), static_cast<size_t>(last + 1));
            ASSERT_LE(back.size(), row.size());
            EXPECT_TRUE(std::equal(back.begin(), back.end(), row.begin())) << "not a prefix";
            EXPECT_EQ(cut, back.size() < row.size());
            // A row that surely fits never reaches the capacity.
            if (surely) {
                EXPECT_FALSE(cut);
                EXPECT_EQ(record.back(), 0x00);
            }
            if (record.back() == 0x00) {
                EXPECT_EQ(back.size(), row.size()) << "complete record lost pixels";
            } else {
                EXPECT_EQ(record.back(), 0x80);
                // It stopped only when the record was full.
                EXPECT_GE(record.size() + 1, capacity);
            }
        }
    }
}

// Rows of the kinds pictures have, each a fault of its own for an encoder
// that finds packets by any other way than pixel by pixel: where a literal
// ends, where a run is cut at 127, where the record stops.
enum RowKind {
    kNoise,               // values at random: literals of 127, capacity stops
    kPhoto,               // flat, stepped, noisy and textured areas in turn
    kShortRuns,           // runs of 1 to 8 pixels, a third of them 0
    kFewValues,           // values 0 to 3: pairs and thirds everywhere
    kTexture,             // a random walk of steps -1, 0 and +1
    kPairs,               // runs of exactly two
    kLongRuns,            // runs of 126 to 129 and 253 to 256 pixels, or one more than a packet
    kNearlyFullLiterals,  // literals of 120 to 130 pixels, then 3 to 5 equal ones
    kMixed,               // pieces of every kind above, of random lengths
    kRowKinds
};

const char* const kRowKindNames[kRowKinds] = {
    "noise", "photo",     "short runs",           "few values", "texture",
    "pairs", "long runs", "nearly full literals", "mixed"};

void AppendRow(RowKind kind, std::mt19937& rng, size_t length, Bytes* row) {
    auto below = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    int v = below(256);
    size_t end = row->size() + length;
    while (row->size() < end) {
        switch (kind) {
            case kNoise:
                row->push_back(static_cast<uint8_t>(below(256)));
                break;
            case kPhoto: {
                size_t i = row->size();
                int area = static_cast<int>(i / 160 % 4);
                if (area == 0)
                    v = 200;
                else if (area == 1)
                    v = 64 + static_cast<int>(i % 160) / 4;
                else if (area == 2)
                    v = below(256);
                else
                    v = (v + below(3) - 1) & 0xFF;
                row->push_back(static_cast<uint8_t>(v));
                break;
            }
            case kShortRuns:
                row->insert(row->end(), static_cast<size_t>(1 + below(8)),
                            static_cast<uint8_t>(below(10) < 7 ? 1 + below(255) : 0));
                break;
            case kFewValues:
                row->push_back(static_cast<uint8_t>(below(4)));
                break;
            case kTexture:
                v = (v + below(3) - 1) & 0xFF;
                row->push_back(static_cast<uint8_t>(v));
                break;
            case kPairs:
                v = (v + 1 + below(255)) & 0xFF;
                row->insert(row->end(), 2, static_cast<uint8_t>(v));
                break;
            case kLongRuns: {
                static const int lengths[] = {126, 127, 128, 129, 253, 254, 255, 256, 1, 2};
                v = (v + 1 + below(255)) & 0xFF;
                row->insert(row->end(), static_cast<size_t>(lengths[below(10)]),
                            static_cast<uint8_t>(v));
                break;
            }
            case kNearlyFullLiterals: {
                int n = 120 + below(11);
                for (int i = 0; i < n; i++) {
                    v = (v + 1 + below(255)) & 0xFF;
                    row->push_back(static_cast<uint8_t>(v));
                }
                row->insert(row->end(), static_cast<size_t>(3 + below(3)), static_cast<uint8_t>(v));
                break;
            }
            case kMixed:
                AppendRow(static_cast<RowKind>(below(kMixed)), rng,
                          std::min(end - row->size(), static_cast<size_t>(1 + below(300))), row);
                break;
            case kRowKinds:
                break;
        }
    }
    row->resize(end);
}

Bytes KindRow(RowKind kind, unsigned seed, size_t length) {
    std::mt19937 rng(seed);
    Bytes row;
    AppendRow(kind, rng, length, &row);
    return row;
}

// The encoder against the plain pixel-by-pixel routine, on rows of every
// kind at every capacity from 3 to 2560, so that the capacity stop falls on
// every kind of packet and at every distance from the row's end: the same
// record, the same result, and the descriptor left the same. Every fifth
// capacity, the model's bytes as well.
TEST(LineCodec, EncoderMatchesThePlainRoutineOnEveryKindAndCapacity) {
    const int kVariants = 3;
    std::vector<Bytes> rows[kRowKinds];
    for (int kind = 0; kind < kRowKinds; kind++) {
        for (int i = 0; i < kVariants; i++) {
            // the callers' width, and other lengths (a short row, one of a
            // word and a bit, one past the width)
            static const size_t lengths[] = {2560, 65, 2700};
            size_t length = i == 0 ? 2560 : lengths[1 + (kind + i) % 2];
            rows[kind].push_back(
                KindRow(static_cast<RowKind>(kind), static_cast<unsigned>(kind * 10 + i), length));
        }
    }

    const size_t guard = 64;
    for (int capacity = 3; capacity <= 2560; capacity++) {
        for (int kind = 0; kind < kRowKinds; kind++) {
            Bytes& row = rows[kind][static_cast<size_t>(capacity % kVariants)];
            SCOPED_TRACE(testing::Message() << kRowKindNames[kind] << ", " << row.size()
                                            << " pixels, capacity " << capacity);
            int16_t count = static_cast<int16_t>(row.size());
            Bytes fast(static_cast<size_t>(capacity) + guard, 0xA5);
            Bytes plain(static_cast<size_t>(capacity) + guard, 0xA5);
            WORD n = EncodeCutLine(Chars(fast), static_cast<WORD>(capacity), Chars(row), count);
            CutLineDescriptor left = cutLine;
            WORD m =
                EncodeCutLinePlain(Chars(plain), static_cast<WORD>(capacity), Chars(row), count);
            ASSERT_EQ(n, m);
            Bytes record(fast.begin(), fast.begin() + n);
            // Hex only on a failure: it would cost more than the encoding.
            ASSERT_TRUE(std::equal(record.begin(), record.end(), plain.begin()))
                << "fast  " << Hex(record) << "\nplain "
                << Hex(Bytes(plain.begin(), plain.begin() + m));
            ASSERT_EQ(left.pixelRow - Chars(row), cutLine.pixelRow - Chars(row));
            ASSERT_EQ(left.record - Chars(fast), cutLine.record - Chars(plain));
            ASSERT_EQ(left.lastPixel, cutLine.lastPixel);
            ASSERT_EQ(left.recordSize, cutLine.recordSize);
            for (size_t i = static_cast<size_t>(capacity); i < fast.size(); i++)
                ASSERT_EQ(fast[i], 0xA5) << "byte " << i << " written past the capacity";
            if (capacity % 5 == 0) {
                Bytes model = ModelEncode(row, static_cast<size_t>(capacity));
                ASSERT_TRUE(record == model) << "fast  " << Hex(record) << "\nmodel " << Hex(model);
            }
        }
    }
}

}  // namespace
