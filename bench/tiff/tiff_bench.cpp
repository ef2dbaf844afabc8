// Per-row work of the conversion on 2560-pixel rows, in MB/s of pixels,
// next to memcpy and memset of 2560 bytes measured in the same run.
#include <benchmark/benchmark.h>
#include <fcntl.h>

#include <cstring>
#include <random>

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
