// What the soak runs share: the process's memory and handles, measured the
// same way at the start and at the end of a run.
#ifndef ZENDRY_BENCH_SOAK_SOAK_H
#define ZENDRY_BENCH_SOAK_SOAK_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace soak {

struct Usage {
    long rssKiB;          // resident memory
    long descriptors;     // open file descriptors of the process
    size_t openFiles;     // files open through the kernel services
    size_t globalBlocks;  // live global blocks
    size_t localBytes;    // local heap in use
    size_t gdiObjects;    // bitmaps, DCs, brushes and pens (0 where not counted)
};

Usage Measure(size_t gdiObjects = 0);
void Print(const char* when, const Usage& u);
// Compares the end with the start: handles and blocks must be back where
// they were and memory within slackKiB. Prints the verdict; true when flat.
bool Flat(const Usage& start, const Usage& end, long slackKiB);

// A width x height CUT file written with the programs' own writing steps:
// runs and literals mixed, different on every row.
bool WritePicture(const char* name, int16_t width, int16_t height);

// A fresh directory under the temporary directory, made current; removed
// by the destructor.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    std::string previous_;
};

}  // namespace soak

#endif  // ZENDRY_BENCH_SOAK_SOAK_H
