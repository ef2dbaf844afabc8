// Throughput of the line codec on 2560-pixel rows, in bytes of pixels per
// second, next to memcpy and memset of the same size.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "cutcodec.h"

namespace {

const int kRow = 2560;

enum RowKind { kDistinct, kLongRun, kPhoto, kShortRuns };

// no two neighbours equal; one long run; a photo-like mix of smooth areas,
// flat areas and noise; runs of 1 to 8 pixels of random values, a third of
// them 0 (short packets throughout, as in the TIFF benchmark's picture)
std::vector<char> MakeRow(RowKind kind, unsigned seed = 7) {
    std::vector<char> row(kRow);
    std::mt19937 rng(seed);
    switch (kind) {
        case kDistinct:
            for (int i = 0; i < kRow; i++)
                row[i] = static_cast<char>(i * 3 + 1);
            break;
        case kLongRun:
            std::memset(row.data(), 0x40, kRow);
            break;
        case kPhoto: {
            int v = 128;
            for (int i = 0; i < kRow; i++) {
                int area = (i / 160) % 4;
                if (area == 0)
                    v = 200;  // flat
                else if (area == 1)
                    v = 64 + (i % 160) / 4;  // gradient: steps of four equal pixels
                else if (area == 2)
                    v = static_cast<int>(rng() % 256);  // noise
                else
                    v = (v + static_cast<int>(rng() % 3) - 1) & 0xFF;  // texture
                row[i] = static_cast<char>(v);
            }
            break;
        }
        case kShortRuns:
            for (int i = 0; i < kRow;) {
                int n = 1 + static_cast<int>(rng() % 8);
                int v = rng() % 10 < 7 ? 1 + static_cast<int>(rng() % 255) : 0;
                for (; n > 0 && i < kRow; n--)
                    row[i++] = static_cast<char>(v);
            }
            break;
    }
    return row;
}

void Encode(benchmark::State& state) {
    std::vector<char> row = MakeRow(static_cast<RowKind>(state.range(0)));
    char record[kRow];
    for (auto _ : state) {
        benchmark::DoNotOptimize(EncodeCutLine(record, kRow, row.data(), kRow));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kRow);
}

void Decode(benchmark::State& state) {
    std::vector<char> row = MakeRow(static_cast<RowKind>(state.range(0)));
    char record[kRow];
    WORD n = EncodeCutLine(record, kRow, row.data(), kRow);
    char pixels[kRow];
    int16_t last = DecodeCutLine(pixels, kRow, record, n);
    for (auto _ : state) {
        benchmark::DoNotOptimize(DecodeCutLine(pixels, kRow, record, n));
        benchmark::ClobberMemory();
    }
    // pixels produced (fewer than 2560 where the encoder stopped at its capacity)
    state.SetBytesProcessed(state.iterations() * (last + 1));
}

// Decoding 509 different rows of one kind in turn, as a picture's rows
// come, so that the branch predictor cannot learn one row's packets.
// 509 records of rows of a kind, their lengths, and the pixels they decode
// to in all.
long MakeRecords(RowKind kind, int rows, std::vector<std::vector<char>>* records,
                 std::vector<WORD>* lengths) {
    long pixelsPerRound = 0;
    char pixels[kRow];
    for (int i = 0; i < rows; i++) {
        std::vector<char> row = MakeRow(kind, 100 + i);
        std::vector<char> record(kRow);
        lengths->push_back(EncodeCutLine(record.data(), kRow, row.data(), kRow));
        records->push_back(record);
        pixelsPerRound += DecodeCutLine(pixels, kRow, record.data(), lengths->back()) + 1;
    }
    return pixelsPerRound;
}

void DecodeRows(benchmark::State& state) {
    const int kRows = 509;
    std::vector<std::vector<char>> records;
    std::vector<WORD> lengths;
    const long pixelsPerRound =
        MakeRecords(static_cast<RowKind>(state.range(0)), kRows, &records, &lengths);
    char pixels[kRow];
    for (auto _ : state) {
        for (int i = 0; i < kRows; i++)
            benchmark::DoNotOptimize(DecodeCutLine(pixels, kRow, records[i].data(), lengths[i]));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * pixelsPerRound);
}

// The same rows through the fast decoder, one row after the other
// (range 1: 1) or two at a time in one loop (2).
void DecodeRowsFast(benchmark::State& state) {
    const int kRows = 509;
    std::vector<std::vector<char>> records;
    std::vector<WORD> lengths;
    std::vector<const BYTE*> recordAt;
    const long pixelsPerRound =
        MakeRecords(static_cast<RowKind>(state.range(0)), kRows, &records, &lengths);
    std::vector<BYTE> rows(2 * kRow);
    for (auto& r : records)
        recordAt.push_back(reinterpret_cast<const BYTE*>(r.data()));
    LPBYTE out[2] = {rows.data(), rows.data() + kRow};
    int16_t last[2];
    for (auto _ : state) {
        if (state.range(1) == 1) {
            for (int i = 0; i < kRows; i++)
                benchmark::DoNotOptimize(DecodeCutRow(out[0], kRow, recordAt[i], lengths[i]));
        } else {
            for (int i = 0; i + 1 < kRows; i += 2)
                DecodeCutRows(2, out, kRow, &recordAt[i], &lengths[i], last);
            benchmark::DoNotOptimize(
                DecodeCutRow(out[0], kRow, recordAt[kRows - 1], lengths[kRows - 1]));
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * pixelsPerRound);
}

void Memcpy(benchmark::State& state) {
    std::vector<char> from(kRow, 1), to(kRow);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kRow);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kRow);
}

void Memset(benchmark::State& state) {
    std::vector<char> to(kRow);
    for (auto _ : state) {
        std::memset(to.data(), 0x40, kRow);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kRow);
}

void RowKinds(benchmark::internal::Benchmark* b) {
    b->ArgName("row");
    b->Arg(kDistinct)->Arg(kLongRun)->Arg(kPhoto)->Arg(kShortRuns);
}

}  // namespace

BENCHMARK(Encode)->Apply(RowKinds);
BENCHMARK(Decode)->Apply(RowKinds);
BENCHMARK(DecodeRows)->Arg(kPhoto)->Arg(kShortRuns);
BENCHMARK(DecodeRowsFast)
    ->Args({kPhoto, 1})
    ->Args({kPhoto, 2})
    ->Args({kShortRuns, 1})
    ->Args({kShortRuns, 2});
BENCHMARK(Memcpy);
BENCHMARK(Memset);

BENCHMARK_MAIN();
