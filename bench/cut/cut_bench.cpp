// The clipboard utility's own routines on a 2560 x 32767 CUT file, inside
// the real program (WinMain runs under the offscreen platform and the
// benchmarks run from its message loop):
//
// - the load into the picture buffer, the whole ReadCutFile road without
//   painting, and the save of that picture with WriteCutFile, in MB/s of
//   pixels;
// - `cuttool tiff` converting the same file, started as its own process in
//   the same run, next to the start of a cuttool process that converts
//   nothing;
// - the first paint of the large picture in the 640 x 480 window next to
//   the paint of a 640 x 480 picture;
// - memcpy and memset of the picture buffer's size, for reference.
//
//   cut_bench [benchmark flags] LARGE.CUT SMALL.CUT CUTTOOL
//   cut_bench --memory FILE.CUT      load and save once, print the buffer's size
//
// The files are named relative to the current directory; bench/cut/run.sh
// makes them and runs both forms.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <QTimer>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cut.h"
#include "platform.h"
#include "testing.h"

extern char** environ;

namespace {

std::string largeFile, smallFile, cuttool;
const char kSavedFile[] = "SAVED.CUT";

// A message box in a benchmark means the work failed: it is answered at
// once (No, so nothing is replaced) and its text kept for the report.
std::string lastBox;

void AnswerBoxes() {
    zplatform::testing::SetMessageBoxResponder(
        [](const zplatform::testing::MessageBoxCall& box) -> int16_t {
            lastBox = box.text;
            return (box.style & 0x000F) == MB_OK ? IDOK : IDNO;
        });
}

// Loads `name` through ReadCutFile as Open does; false (with the error
// given to the benchmark) when it did not load.
bool Load(benchmark::State* state, const std::string& name) {
    lastBox.clear();
    lstrcpy(currentFileName, const_cast<LPSTR>(name.c_str()));
    if (ReadCutFile(currentFileName) == 1 && lastBox.empty())
        return true;
    if (state != nullptr)
        state->SkipWithError(("loading " + name + " failed: " + lastBox).c_str());
    return false;
}

int64_t Pixels() {
    return int64_t(picWidth) * int64_t(picHeight);
}

void BM_ReadCutFile(benchmark::State& state) {
    for (auto _ : state) {
        if (!Load(&state, largeFile))
            break;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * Pixels());
    state.counters["buffer_bytes"] = double(GlobalSize(hPicture));
}

void BM_WriteCutFile(benchmark::State& state) {
    if (!Load(&state, largeFile))
        return;
    for (auto _ : state) {
        state.PauseTiming();
        remove(kSavedFile);  // so that no replace question comes up
        lastBox.clear();
        state.ResumeTiming();
        if (WriteCutFile(const_cast<LPSTR>(kSavedFile)) != 1 || !lastBox.empty()) {
            state.SkipWithError(("saving failed: " + lastBox).c_str());
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * Pixels());
    remove(kSavedFile);
}

// Runs cuttool with `args` and waits for it; its exit status, -1 when it
// did not run.
int RunCuttool(const std::vector<std::string>& args) {
    std::vector<std::string> all = {cuttool};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

void TimeCuttool(benchmark::State& state, const std::vector<std::string>& args) {
    for (auto _ : state) {
        if (RunCuttool(args) != 0) {
            state.SkipWithError("cuttool failed");
            break;
        }
    }
}

// The conversion of the same file, process start included.
void BM_CuttoolTiff(benchmark::State& state) {
    if (!Load(&state, largeFile))  // for the pixel count
        return;
    TimeCuttool(state, {"tiff", largeFile, "CONVERTED.TIF"});
    state.SetBytesProcessed(int64_t(state.iterations()) * Pixels());
    remove("CONVERTED.TIF");
}

// What starting and ending a cuttool process costs by itself.
void BM_CuttoolStart(benchmark::State& state) {
    TimeCuttool(state, {"--help"});
}

// One paint of the whole window as the program does it: the status lines,
// the rule and the picture through a bitmap made for the paint.
void Paint(benchmark::State& state, const std::string& name) {
    if (!Load(&state, name))
        return;
    for (auto _ : state) {
        InvalidateRect(hwndMain, NULL, TRUE);
        UpdateWindow(hwndMain);
    }
    // What the window shows: black pixels of the picture (and the text).
    int dark = 0;
    if (const QImage* shown = zplatform::testing::WindowImage(hwndMain))
        for (int y = 0; y < shown->height(); ++y)
            for (int x = 0; x < shown->width(); ++x)
                dark += qGray(shown->pixel(x, y)) < 64 ? 1 : 0;
    state.counters["dark_pixels"] = dark;
}
void BM_PaintLarge(benchmark::State& state) {
    Paint(state, largeFile);
}
void BM_PaintSmall(benchmark::State& state) {
    Paint(state, smallFile);
}

// memcpy and memset of as many bytes as the large picture's buffer holds.
size_t BufferBytes() {
    static size_t bytes = 0;
    if (bytes == 0 && Load(nullptr, largeFile))
        bytes = size_t(GlobalSize(hPicture));
    return bytes;
}

void BM_MemcpyBuffer(benchmark::State& state) {
    std::vector<char> from(BufferBytes(), 1), to(BufferBytes());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(from.size()));
}

void BM_MemsetBuffer(benchmark::State& state) {
    std::vector<char> to(BufferBytes());
    for (auto _ : state) {
        std::memset(to.data(), 0x55, to.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(to.size()));
}

BENCHMARK(BM_ReadCutFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteCutFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CuttoolTiff)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CuttoolStart)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PaintLarge)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintSmall)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyBuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemsetBuffer)->Unit(benchmark::kMillisecond);

// Runs `work` from inside WinMain's message loop once the main window is
// up, then lets the program end; the program's exit code, or 1 when the
// work failed.
int InsideTheProgram(const std::function<bool()>& work) {
    HANDLE hInst = zplatform::RegisterModule(&programResources);
    if (hInst == 0)
        return 1;
    bool ok = false;
    std::function<void()> step = [&] {
        if (hwndMain == 0 || !IsWindow(hwndMain)) {
            QTimer::singleShot(1, step);
            return;
        }
        ok = work();
        DiscardPicture(FALSE);
        PostMessage(hwndMain, WM_CLOSE, 0, 0);
    };
    QTimer::singleShot(0, step);
    int16_t code = WinMain(hInst, 0, const_cast<LPSTR>(""), SW_SHOWNORMAL);
    return ok ? code : 1;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    bool memory = argc == 3 && std::strcmp(argv[1], "--memory") == 0;
    if (!memory) {
        benchmark::Initialize(&argc, argv);
        if (argc != 4) {
            fprintf(stderr,
                    "usage: cut_bench [benchmark flags] LARGE.CUT SMALL.CUT CUTTOOL\n"
                    "       cut_bench --memory FILE.CUT\n");
            return 2;
        }
        largeFile = argv[1];
        smallFile = argv[2];
        cuttool = argv[3];
    } else {
        largeFile = argv[2];
    }
    // The program itself sees no arguments: no file is opened at start-up.
    int programArgc = 1;
    if (!zplatform::Start(programArgc, argv, zplatform::HostMode::Windowed)) {
        fprintf(stderr, "cut_bench: the platform's host did not start\n");
        return 1;
    }
    AnswerBoxes();
    if (memory) {
        return InsideTheProgram([] {
            if (!Load(nullptr, largeFile)) {
                fprintf(stderr, "cut_bench: loading %s failed: %s\n", largeFile.c_str(),
                        lastBox.c_str());
                return false;
            }
            remove(kSavedFile);
            bool saved = WriteCutFile(const_cast<LPSTR>(kSavedFile)) == 1 && lastBox.empty();
            remove(kSavedFile);
            printf("%ld\n", long(GlobalSize(hPicture)));
            return saved;
        });
    }
    return InsideTheProgram([] {
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return true;
    });
}
