/*
 * Measures what a process holds, compares two such measurements, and supplies the pictures and the
 * working directory for a run. Measure joins figures read from Linux's /proc with the platform's
 * own counters, and Flat takes two of its results. ScratchDir changes the current directory of the
 * whole process, so relative names used while it lives land in its directory and vanish with it.
 */
#include "soak.h"

#include <dirent.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "cutfile.h"
#include "kernel/testhooks.h"

namespace soak {

namespace {

// The offset 6 skips "VmRSS:", and strtol passes over the blanks and stops at the unit: "VmRSS:
// 5124 kB" gives 5124. The result is -1 when no such line can be read.
long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

long Descriptors() {
    long n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (struct dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                n++;
        closedir(d);
        n--;  // the one opendir holds
    }
    return n;
}

}  // namespace

Usage Measure(size_t gdiObjects) {
    zplatform::testing::KernelObjects k = zplatform::testing::CountKernelObjects();
    return Usage{ResidentKiB(),  Descriptors(), k.openFiles,
                 k.globalBlocks, k.localBytes,  gdiObjects};
}

void Print(const char* when, const Usage& u) {
    std::printf(
        "%-28s RSS %7ld KiB  fds %3ld  files %zu  global blocks %zu  local bytes %zu  gdi objects "
        "%zu\n",
        when, u.rssKiB, u.descriptors, u.openFiles, u.globalBlocks, u.localBytes, u.gdiObjects);
}

// Counts must match exactly, so a drop fails as well as a rise. Memory is tested one way only:
// with a slack of 256, growth of 256 KiB passes, 257 fails, and any shrinking passes.
bool Flat(const Usage& start, const Usage& end, long slackKiB) {
    bool flat = end.descriptors == start.descriptors && end.openFiles == start.openFiles &&
                end.globalBlocks == start.globalBlocks && end.localBytes == start.localBytes &&
                end.gdiObjects == start.gdiObjects && end.rssKiB - start.rssKiB <= slackKiB;
    // The size_t counts are cast before subtracting so that a drop prints as a negative number.
    std::printf(
        "%s: RSS %+ld KiB (allowed %ld), fds %+ld, files %+ld, global blocks %+ld, local "
        "bytes %+ld, gdi objects %+ld\n",
        flat ? "flat" : "NOT FLAT", end.rssKiB - start.rssKiB, slackKiB,
        end.descriptors - start.descriptors, (long)end.openFiles - (long)start.openFiles,
        (long)end.globalBlocks - (long)start.globalBlocks,
        (long)end.localBytes - (long)start.localBytes,
        (long)end.gdiObjects - (long)start.gdiObjects);
    return flat;
}

// The width may not exceed CUT_ROW_MAX, the size of the row buffer.
bool WritePicture(const char* name, int16_t width, int16_t height) {
    OFSTRUCT of;
    HFILE h = OpenFile(name, &of, OF_CREATE | OF_WRITE);
    if (h == HFILE_ERROR)
        return false;
    static char row[CUT_ROW_MAX];
    static char record[CUT_RECORD_MAX];
    bool ok = WriteCutHeader(h, width, height) != 0;
    for (int16_t y = 0; ok && y < height; y++) {
        // Row y has runs of 1 + y % 7 equal pixels, from single pixels at y = 0 to sevens at y =
        // 6; in row 3, pixels 8 to 11 are 2 ^ 39 = 37.
        for (int16_t x = 0; x < width; x++)
            row[x] = (char)((x / (1 + y % 7)) ^ (y * 13));
        ok = WriteCutRecord(h, record, row, width) != 0;
    }
    // Closing comes first in the condition so that the handle is released even after a failed
    // write.
    return _lclose(h) == 0 && ok;
}

ScratchDir::ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zsoak-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern then holds the real name.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    previous_ = std::filesystem::current_path().string();
    std::filesystem::current_path(path_);
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    // Steps out of the directory before removing it; the error_code forms keep the destructor from
    // throwing on a file system error.
    std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(path_, ec);
}

}  // namespace soak
