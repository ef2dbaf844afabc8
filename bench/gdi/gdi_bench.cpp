// Painting a picture into a 640 x 480 window: a 2560 x 32767 one-bit
// bitmap and a 640 x 480 one, blitted at the window's origin; the large one
// should cost about what the small one does, since only what the window
// shows is converted. CreateBitmap's copy of the bits is measured next to
// memcpy of the same size (into a buffer used again, and into a fresh
// allocation as CreateBitmap's is).
#include <benchmark/benchmark.h>

#include <QImage>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gdi/surface.h"
#include "host/qt.h"
#include "windows.h"

namespace {

// Sizes are in pixels and must fit int16_t, because CreateBitmap and BitBlt get them through casts
// to that type.
struct Picture {
    int width, height;
};
// 32767 is the largest int16_t, so this is as tall as a picture can be without the cast turning
// its height negative.
constexpr Picture kLarge{2560, 32767};
constexpr Picture kSmall{640, 480};

// Bytes of one plane, each row padded to whole 16-bit words: 2560 pixels take 160 words or 320
// bytes, so kLarge needs 320 * 32767 = 10485440 bytes and kSmall 80 * 480 = 38400.
size_t BitsSize(const Picture& p) {
    return size_t((p.width + 15) / 16 * 2) * size_t(p.height);
}

// The fixed seed gives the same bits on each run, so timings can be compared.
std::vector<char> Pattern(size_t n) {
    std::vector<char> bits(n);
    uint32_t s = 12345;
    for (auto& b : bits) {
        s = s * 1103515245u + 12345u;
        // The low bits of a generator modulo 2^32 repeat after short periods, so the byte is taken
        // from bits 16 to 23.
        b = char(s >> 16);
    }
    return bits;
}

// Times BitBlt alone: the bits, both DCs and the bitmap are made once, before the loop.
void BlitIntoWindow(benchmark::State& state, const Picture& p, int planes = 1) {
    // The last argument overwrites the value left by an earlier benchmark, as all of them share
    // one process.
    setenv("ZENDRY_DISPLAY", planes == 1 ? "mono" : "ega", 1);
    std::vector<char> bits = Pattern(BitsSize(p) * size_t(planes));
    QImage surface(640, 480, QImage::Format_RGB32);
    HDC win = zplatform::CreateWindowDC(0, &surface, surface.rect());
    HDC mem = CreateCompatibleDC(win);
    HBITMAP hbm = CreateBitmap(int16_t(p.width), int16_t(p.height), BYTE(planes), 1, bits.data());
    HBITMAP old = SelectObject(mem, hbm);
    for (auto _ : state) {
        // Asks for the whole picture, though the surface behind the window DC holds only 640 x 480
        // pixels.
        BitBlt(win, 0, 0, int16_t(p.width), int16_t(p.height), mem, 0, 0, SRCCOPY);
        benchmark::DoNotOptimize(surface.constBits());
    }
    // Items are window pixels, 307200 per blit whatever the picture's size, so the large and small
    // rates compare directly.
    state.SetItemsProcessed(state.iterations() * 640 * 480);
    // GDI wants a bitmap out of its DC before it is deleted, hence the old one goes back first.
    SelectObject(mem, old);
    DeleteObject(hbm);
    DeleteDC(mem);
    zplatform::ReleaseWindowDC(win);
}

void BM_BlitLarge(benchmark::State& state) {
    BlitIntoWindow(state, kLarge);
}
void BM_BlitSmall(benchmark::State& state) {
    BlitIntoWindow(state, kSmall);
}
// The same with four planes of sixteen colours.
void BM_BlitLargeFourPlanes(benchmark::State& state) {
    BlitIntoWindow(state, kLarge, 4);
}
void BM_BlitSmallFourPlanes(benchmark::State& state) {
    BlitIntoWindow(state, kSmall, 4);
}

// What one paint of the picture costs: the bitmap made, blitted, deleted.
void PaintOnce(benchmark::State& state, const Picture& p) {
    // Made outside the loop, so the timing covers CreateBitmap's work on the bits but not the
    // making of the pattern.
    std::vector<char> bits = Pattern(BitsSize(p));
    QImage surface(640, 480, QImage::Format_RGB32);
    HDC win = zplatform::CreateWindowDC(0, &surface, surface.rect());
    for (auto _ : state) {
        HDC mem = CreateCompatibleDC(win);
        HBITMAP hbm = CreateBitmap(int16_t(p.width), int16_t(p.height), 1, 1, bits.data());
        HBITMAP old = SelectObject(mem, hbm);
        // From (5, 60) only 635 x 420 pixels of the window remain to be painted.
        BitBlt(win, 5, 60, int16_t(p.width), int16_t(p.height), mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
        DeleteObject(hbm);
        DeleteDC(mem);
    }
    zplatform::ReleaseWindowDC(win);
}
void BM_PaintLarge(benchmark::State& state) {
    PaintOnce(state, kLarge);
}
void BM_PaintSmall(benchmark::State& state) {
    PaintOnce(state, kSmall);
}

void CreateBitmapCopy(benchmark::State& state, const Picture& p) {
    std::vector<char> bits = Pattern(BitsSize(p));
    for (auto _ : state) {
        HBITMAP hbm = CreateBitmap(int16_t(p.width), int16_t(p.height), 1, 1, bits.data());
        benchmark::DoNotOptimize(hbm);
        // Deleting inside the loop keeps one bitmap alive at a time and counts its release, as the
        // malloc variant of Memcpy counts free.
        DeleteObject(hbm);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bits.size()));
}
void BM_CreateBitmapLarge(benchmark::State& state) {
    CreateBitmapCopy(state, kLarge);
}
void BM_CreateBitmapSmall(benchmark::State& state) {
    CreateBitmapCopy(state, kSmall);
}

void Memcpy(benchmark::State& state, const Picture& p, bool fresh) {
    std::vector<char> bits = Pattern(BitsSize(p));
    std::vector<char> reused(bits.size());
    for (auto _ : state) {
        // Allocating per iteration puts the allocator and the first touch of new pages into the
        // time; the reused buffer leaves them out.
        char* to = fresh ? static_cast<char*>(std::malloc(bits.size())) : reused.data();
        std::memcpy(to, bits.data(), bits.size());
        benchmark::DoNotOptimize(to);
        benchmark::ClobberMemory();
        if (fresh)
            std::free(to);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bits.size()));
}
void BM_MemcpyLarge(benchmark::State& state) {
    Memcpy(state, kLarge, false);
}
void BM_MemcpySmall(benchmark::State& state) {
    Memcpy(state, kSmall, false);
}
void BM_MallocMemcpyLarge(benchmark::State& state) {
    Memcpy(state, kLarge, true);
}
void BM_MallocMemcpySmall(benchmark::State& state) {
    Memcpy(state, kSmall, true);
}

}  // namespace

BENCHMARK(BM_BlitLarge);
BENCHMARK(BM_BlitSmall);
BENCHMARK(BM_BlitLargeFourPlanes);
BENCHMARK(BM_BlitSmallFourPlanes);
BENCHMARK(BM_PaintLarge);
BENCHMARK(BM_PaintSmall);
BENCHMARK(BM_CreateBitmapLarge);
BENCHMARK(BM_MemcpyLarge);
BENCHMARK(BM_MallocMemcpyLarge);
BENCHMARK(BM_CreateBitmapSmall);
BENCHMARK(BM_MemcpySmall);
BENCHMARK(BM_MallocMemcpySmall);

BENCHMARK_MAIN();
