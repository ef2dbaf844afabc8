// Per-row work of the conversion on 2560-pixel rows, in MB/s of pixels,
// next to memcpy and memset of 2560 bytes measured in the same run.
#include <benchmark/benchmark.h>
#include <fcntl.h>

#include <cstring>
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <unistd.h>

#include "cutcodec.h"
#include "cutrows.h"
#include "platform.h"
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

// 509 different records of one kind of 2560-pixel row: 0 runs of 1 to 8
// pixels, a third of them black; 1 a photograph-like field, nearly all
// literals; 2 a nearly blank line, runs of 127 white with a few short black
// marks.
std::vector<std::vector<BYTE>> MakeRecords(int kind) {
    const int kRows = 509;
    std::mt19937 rng(5);
    std::vector<std::vector<BYTE>> records;
    for (int r = 0; r < kRows; r++) {
        std::vector<BYTE> row(kRow, 255);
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
    return records;
}

// The records of MakeRecords decoded and packed in turn as a picture's rows
// come. range(1): 0 the plain routines (DecodeCutLine, PackBilevelRow), 1
// the fast row path.
void BM_ConvertRows(benchmark::State& state) {
    const std::vector<std::vector<BYTE>> records = MakeRecords(static_cast<int>(state.range(0)));
    const int kRows = static_cast<int>(records.size());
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

// A whole conversion (ConvertFile, the page cache's files) of a 2560-pixel
// wide picture of range(1) rows of a kind of MakeRecords, its rows read
// row by row (range(2) 0) or on the band threads (1, as many as the CPUs):
// where the band threads begin to gain is the engine's threshold.
void BM_ConvertFile(benchmark::State& state) {
    static bool registered = false;
    if (!registered) {
        hInstance = zplatform::RegisterModule(&programResources);
        LoadConversionTexts(hInstance);
        registered = true;
    }
    const std::vector<std::vector<BYTE>> records = MakeRecords(static_cast<int>(state.range(0)));
    const int height = static_cast<int>(state.range(1));
    std::vector<BYTE> file = {
        kRow & 0xFF, kRow >> 8, static_cast<BYTE>(height), static_cast<BYTE>(height >> 8), 0, 0};
    for (int r = 0; r < height; r++) {
        const std::vector<BYTE>& record = records[(static_cast<size_t>(r) * 211) % records.size()];
        file.push_back(static_cast<BYTE>(record.size()));
        file.push_back(static_cast<BYTE>(record.size() >> 8));
        file.insert(file.end(), record.begin(), record.end());
    }
    const char* source = "/tmp/tiff_bench_file.cut";
    const char* target = "/tmp/tiff_bench_file.tif";
    int fd = open(source, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || write(fd, file.data(), file.size()) != static_cast<ssize_t>(file.size())) {
        state.SkipWithError("cannot write the picture");
        return;
    }
    close(fd);
    const LONG minimum = cutRowsMinimumPixels;
    cutRowsMinimumPixels = state.range(2) != 0 ? 1 : 0x7FFFFFFF;
    convMode = IDM_MODEA;
    std::strcpy(sourceFileName, source);
    for (auto _ : state) {
        if (!ConvertFile(sourceFileName, target)) {
            state.SkipWithError("the conversion failed");
            break;
        }
    }
    cutRowsMinimumPixels = minimum;
    unlink(source);
    unlink(target);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(height) * kRow);  // pixels
}
BENCHMARK(BM_ConvertFile)
    ->ArgNames({"kind", "rows", "bands"})
    ->ArgsProduct({{0, 1, 2}, {64, 256, 512, 1024, 4096}, {0, 1}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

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
