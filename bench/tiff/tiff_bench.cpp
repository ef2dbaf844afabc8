// Per-row work of the conversion on 2560-pixel rows, in MB/s of pixels,
// next to memcpy and memset of 2560 bytes measured in the same run.
#include <benchmark/benchmark.h>
#include <fcntl.h>

#include <cstring>
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "cutcodec.h"
#include "tiff.h"

namespace {

constexpr int kRow = 2560;

void FillRow(BYTE* row) {
    std::mt19937 rng(1);
    for (int i = 0; i < kRow; ++i)
        row[i] = static_cast<BYTE>(rng() % 3 == 0 ? 0 : rng());
}

void BM_PackBilevelRow(benchmark::State& state) {
    static BYTE row[kRow];
    static BYTE packed[kRow];
    FillRow(row);
    convMode = static_cast<int16_t>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(PackBilevelRow(packed, row, kRow - 1));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kRow);
}
BENCHMARK(BM_PackBilevelRow)->Arg(IDM_MODEA)->Arg(IDM_MODEB)->Arg(IDM_MODEC);

// One packed row of 320 bytes appended to a file (the kernel's page cache).
void BM_WriteTiffRow(benchmark::State& state) {
    static BYTE packed[320];
    OFSTRUCT of;
    HFILE h = OpenFile("/tmp/tiff_bench_rows.tif", &of, OF_CREATE | OF_WRITE);
    long rows = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(WriteTiffRow(h, packed, 320));
        if (++rows == 32767) {  // keep the file at one picture's size
            state.PauseTiming();
            _lclose(h);
            h = OpenFile("/tmp/tiff_bench_rows.tif", &of, OF_CREATE | OF_WRITE);
            rows = 0;
            state.ResumeTiming();
        }
    }
    _lclose(h);
    OpenFile("/tmp/tiff_bench_rows.tif", &of, OF_DELETE);
    state.SetBytesProcessed(state.iterations() * kRow);  // the pixels the row holds
}
BENCHMARK(BM_WriteTiffRow);

// 509 different records of one kind of 2560-pixel row, decoded and packed in
// turn as a picture's rows come: 0 runs of 1 to 8 pixels, a third of them
// black; 1 a photograph-like field, nearly all literals; 2 a nearly blank
// line, runs of 127 white with a few short black marks. range(1): 0 the
// plain routines (DecodeCutLine, PackBilevelRow), 1 the fast row path.
void BM_ConvertRows(benchmark::State& state) {
    const int kRows = 509;
    std::mt19937 rng(5);
    std::vector<std::vector<BYTE>> records;
    for (int r = 0; r < kRows; r++) {
        std::vector<BYTE> row(kRow, 255);
        int kind = static_cast<int>(state.range(0));
        for (int i = 0; i < kRow;) {
            int n = kind == 0   ? 1 + static_cast<int>(rng() % 8)
                    : kind == 1 ? 1
                                : 1 + static_cast<int>(rng() % 4);
            int v =
                kind == 0 ? (rng() % 3 == 0 ? 0 : static_cast<int>(rng() % 256))
                : kind == 1
                    ? std::max(
                          0, std::min(255, 128 + static_cast<int>(120 * std::sin((i + r) / 90.0)) +
                                               static_cast<int>(rng() % 7) - 3))
                    : 0;
            if (kind == 2 && (r % 12 != 0 || rng() % 6 != 0)) {
                i += n;
                continue;  // white
            }
            for (; n > 0 && i < kRow; n--)
                row[i++] = static_cast<BYTE>(v);
        }
        std::vector<BYTE> record(CUT_RECORD_MAX);
        record.resize(EncodeCutLine((LPSTR)record.data(), CUT_RECORD_MAX, (LPSTR)row.data(), kRow));
        records.push_back(record);
    }
    static BYTE pixels[ROW_SIZE];
    static BYTE packed[RECORD_SIZE];
    convMode = IDM_MODEA;
    bool fast = state.range(1) != 0;
    for (auto _ : state) {
        for (const std::vector<BYTE>& record : records) {
            if (fast) {
                benchmark::DoNotOptimize(DecodeBilevelRow(
                    packed, record.data(), static_cast<WORD>(record.size()), pixels));
            } else {
                int16_t last = DecodeCutLine((LPSTR)pixels, ROW_SIZE, (LPSTR)record.data(),
                                             static_cast<WORD>(record.size()));
                benchmark::DoNotOptimize(PackBilevelRow(packed, pixels, last));
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kRows * kRow);  // pixels
}
BENCHMARK(BM_ConvertRows)->ArgNames({"kind", "fast"})->ArgsProduct({{0, 1, 2}, {0, 1}});

void BM_Memcpy(benchmark::State& state) {
    static BYTE src[kRow], dst[kRow];
    BYTE* from = src;
    BYTE* to = dst;
    for (auto _ : state) {
        benchmark::DoNotOptimize(from);
        benchmark::DoNotOptimize(to);
        std::memcpy(to, from, kRow);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kRow);
}
BENCHMARK(BM_Memcpy);

void BM_Memset(benchmark::State& state) {
    static BYTE dst[kRow];
    BYTE* to = dst;
    for (auto _ : state) {
        benchmark::DoNotOptimize(to);
        std::memset(to, 0x55, kRow);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kRow);
}
BENCHMARK(BM_Memset);

}  // namespace

BENCHMARK_MAIN();
