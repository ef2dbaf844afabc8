// What the parts of a batch run share (batch.h is what the commands see):
// one input processed and the record of it, the workers that process this
// run's inputs (batch_workers.cpp), this run's share of the inputs
// (batch_inputs.cpp), the progress line (batch_progress.cpp) and the report
// (batch_report.cpp). The run itself, which the parent alone accounts for,
// is in batch.cpp.
#ifndef ZENDRY_CUTTOOL_BATCH_RUN_H
#define ZENDRY_CUTTOOL_BATCH_RUN_H

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "batch.h"

namespace cuttool {

// One input finished, as a worker reports it to the parent.
struct Finished {
    size_t index = 0;
    BatchOutcome outcome;
    long long bytes = -1;  // the output's size, -1 when it is not a file
    double milliseconds = 0;
};

// Processes items[index]: converts it, or skips it when settings ask to
// skip an input whose output exists, timing either.
Finished Process(const std::vector<BatchItem>& items, size_t index, const BatchSettings& settings,
                 const BatchConvert& convert);

// What the parent does with each finished input.
using TakeFinished = std::function<void(const Finished&)>;

// The chosen inputs processed one after the other in this process.
void ConvertInProcess(const std::vector<BatchItem>& items, const std::vector<size_t>& chosen,
                      const BatchSettings& settings, const BatchConvert& convert,
                      const TakeFinished& take);

// The chosen inputs processed by `workers` worker processes, each
// finished input handed to take in the parent. False when no worker could
// be started (nothing was converted). A stop (SIGINT, SIGTERM or SIGHUP)
// hands out no more inputs: the workers finish and report the ones they
// took, and *stoppedBy is then the signal.
bool ConvertInWorkers(const std::vector<BatchItem>& items, const std::vector<size_t>& chosen,
                      const BatchSettings& settings, const BatchConvert& convert, size_t workers,
                      const TakeFinished& take, int* stoppedBy);

// This run's share of `count` inputs: the positions i with
// i % settings.shardCount == settings.shardIndex, in order.
std::vector<size_t> ShareOf(size_t count, const BatchSettings& settings);

// The progress line, drawn on standard error when it is a terminal (and
// the batch has more than one input).
class Progress {
  public:
    Progress(const char* command, size_t total);
    void Count(BatchOutcome::Status status);
    // Clears the line for a message, which the next count draws under.
    void Interrupt();
    // The batch is over: the line gives way to a summary that stays on the
    // screen ("cuttool tiff: 3 files: 2 converted, 1 failed, 0 skipped,
    // 1.2 s").
    void Finish();

    // The time a batch took, as the summary says it: "1.2 s", "3 min 05 s",
    // "2 h 07 min".
    static std::string Duration(double seconds);

  private:
    void Draw(bool force);
    const char* command_;
    size_t total_;
    size_t done_ = 0;
    size_t failed_ = 0;
    size_t skipped_ = 0;
    bool shown_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point last_;
};

// Writes all of p's left bytes to fd, again after a signal; false when a
// write fails.
bool WriteAll(int fd, const char* p, size_t left);

// Opens the report for appending: standard output (or a descriptor it
// names) as it is open, any other name created when it does not exist
// (*created then says so). -1 with *problem when it cannot be.
int OpenReport(const std::string& name, bool* created, std::string* problem);

// Removes the report that OpenReport created as fd, by the name it was
// created under (where a symbolic link led).
void RemoveCreatedReport(const std::string& name, int fd);

// Why the open report reportFd cannot be written beside the run: it is the
// list, an input or an output, by whatever name. "" when it is none of them
// (a report that is not a regular file, a terminal say, is never compared).
std::string ReportClash(const BatchSettings& settings, const std::vector<BatchItem>& items,
                        int reportFd);

}  // namespace cuttool

#endif  // ZENDRY_CUTTOOL_BATCH_RUN_H
