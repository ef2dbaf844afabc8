// The progress line of a batch.
#include <unistd.h>

#include <cstdio>

#include "batch_run.h"

namespace cuttool {

Progress::Progress(const char* command, size_t total)
    : command_(command), total_(total), shown_(total > 1 && isatty(2)) {}

void Progress::Count(BatchOutcome::Status status) {
    done_++;
    if (status == BatchOutcome::kFailed)
        failed_++;
    if (status == BatchOutcome::kSkipped)
        skipped_++;
    Draw(done_ == total_);
}

void Progress::Interrupt() {
    if (shown_ && drawn_) {
        std::fputs("\r\033[K", stderr);
        drawn_ = false;
    }
}

void Progress::Draw(bool force) {
    if (!shown_)
        return;
    auto now = std::chrono::steady_clock::now();
    if (!force && drawn_ && now - last_ < std::chrono::milliseconds(100))
        return;
    last_ = now;
    std::fprintf(stderr, "\r\033[Kcuttool %s: %zu of %zu files", command_, done_, total_);
    if (skipped_ != 0)
        std::fprintf(stderr, ", %zu skipped", skipped_);
    if (failed_ != 0)
        std::fprintf(stderr, ", %zu failed", failed_);
    std::fflush(stderr);
    drawn_ = true;
}

}  // namespace cuttool
