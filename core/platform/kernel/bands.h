// The bands of one job on several threads (BeginBands and friends), seen
// from the rest of the kernel.
#ifndef ZENDRY_PLATFORM_KERNEL_BANDS_H
#define ZENDRY_PLATFORM_KERNEL_BANDS_H

#include <cstddef>

namespace zplatform {

// Ends every job: the bands being worked on are finished, the threads
// stopped, the handles freed (Reset).
void EndAllBandJobs();
// How many jobs are live.
size_t BandJobCount();
// The threads the jobs' pool has started, and (*idle) how many of them wait
// for a job.
size_t BandThreadCount(size_t* idle);

}  // namespace zplatform

#endif  // ZENDRY_PLATFORM_KERNEL_BANDS_H
