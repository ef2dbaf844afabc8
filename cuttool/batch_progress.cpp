// The progress line of a batch.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "batch_run.h"

namespace cuttool {

// Counts the finished inputs of a batch and redraws one line on standard error, timed from this
// constructor. When the line is not shown, the counts still run but nothing is printed. The caller
// uses Interrupt before a message, Count after each input and Finish once at the end.
Progress::Progress(const char* command, size_t total)
    : command_(command),
      total_(total),
      shown_(total > 1 && isatty(2)),
      start_(std::chrono::steady_clock::now()) {}

void Progress::Count(BatchOutcome::Status status) {
    done_++;
    if (status == BatchOutcome::kFailed)
        failed_++;
    if (status == BatchOutcome::kSkipped)
        skipped_++;
    // The last input is drawn whatever the time limit in Draw, so the line reaches its total.
    Draw(done_ == total_);
}

void Progress::Interrupt() {
    if (shown_ && drawn_) {
        std::fputs("\r\033[K", stderr);
        // Also lets the next Draw pass its time limit, so the line returns at once after a
        // message.
        drawn_ = false;
    }
}

void Progress::Finish() {
    if (!shown_)
        return;
    Interrupt();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    std::fprintf(
        stderr, "\r\033[Kcuttool %s: %zu files: %zu converted, %zu failed, %zu skipped, %s\n",
        command_, done_, done_ - failed_ - skipped_, failed_, skipped_, Duration(seconds).c_str());
    std::fflush(stderr);
}

std::string Progress::Duration(double seconds) {
    char text[48];
    // From 59.95 on, "%.1f" could round to "60.0 s"; such a time goes on to become "1 min 00 s".
    if (seconds < 59.95) {
        std::snprintf(text, sizeof text, "%.1f s", seconds < 0 ? 0.0 : seconds);
        return text;
    }
    const auto whole = static_cast<long long>(seconds + 0.5);
    if (whole < 3600)
        std::snprintf(text, sizeof text, "%lld min %02lld s", whole / 60, whole % 60);
    else
        std::snprintf(text, sizeof text, "%lld h %02lld min", whole / 3600, (whole % 3600) / 60);
    return text;
}

void Progress::Draw(bool force) {
    if (!shown_)
        return;
    auto now = std::chrono::steady_clock::now();
    // At most one redraw in 100 ms, so quick inputs don't flood the terminal.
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
