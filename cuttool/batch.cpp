// The batch run of cuttool tiff and cuttool decode: this run's share of the
// inputs converted in workers (or in this process), each finished input
// accounted for by the parent alone (its message, the progress line, its
// report line), and a stopped run ended by the signal that stopped it.
#include "batch.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "batch_run.h"
#include "output_file.h"

namespace cuttool {

namespace {

// The parent's side: messages, the progress line, the report.
class Accounts {
  public:
    Accounts(const Invocation& call, const std::vector<BatchItem>& items, size_t total,
             int reportFd, const std::string& reportName, const std::string& run)
        : items_(items),
          progress_(call.command->name, total),
          reportFd_(reportFd),
          reportName_(reportName),
          run_(run) {}

    void Take(const Finished& f) {
        const BatchItem& item = items_[f.index];
        const BatchOutcome& o = f.outcome;
        std::string problem;
        if (o.status == BatchOutcome::kFailed) {
            status_ = kExitFailed;
            const std::string& name = o.targetAtFault ? item.target : item.source;
            progress_.Interrupt();
            Complain(name, o.message);
            problem = name + ": " + o.message;
        } else if (o.status == BatchOutcome::kSkipped) {
            problem = o.message;
        }
        if (reportFd_ >= 0)
            WriteReportLine(f, item, problem);
        progress_.Count(o.status);
    }
    void Finish() { progress_.Finish(); }
    int Status() const { return status_; }

  private:
    void WriteReportLine(const Finished& f, const BatchItem& item, const std::string& message) {
        std::string line = ReportLine(item, f.outcome, message, f.bytes, f.milliseconds, run_);
        if (!WriteAll(reportFd_, line.data(), line.size())) {
            // The report is incomplete: said once, and the run fails.
            progress_.Interrupt();
            Complain(reportName_, WriteErrorText(errno != 0 ? errno : EIO));
            reportFd_ = -1;
            status_ = kExitFailed;
        }
    }

    const std::vector<BatchItem>& items_;
    Progress progress_;
    int reportFd_;
    std::string reportName_;
    std::string run_;
    int status_ = kExitOk;
};

}  // namespace

int RunBatch(const Invocation& call, const std::vector<BatchItem>& items,
             const BatchSettings& settings, const BatchConvert& convert) {
    std::vector<size_t> chosen = ShareOf(items.size(), settings);
    if (settings.verify) {
        for (const BatchItem& item : items) {
            if (item.target == "-")
                return UsageError(call,
                                  "--verify reads each output back: give a file, not "
                                  "standard output");
            if (item.source == "-")
                return UsageError(call,
                                  "--verify reads each source again: give a file, not "
                                  "standard input");
        }
    }

    const std::string run = RunId(std::time(nullptr), static_cast<long>(getpid()));
    int reportFd = -1;
    if (!settings.report.empty()) {
        FlushStandardOutput();
        bool created;
        std::string problem;
        reportFd = OpenReport(settings.report, &created, &problem);
        if (reportFd < 0) {
            Complain(settings.report, problem);
            return kExitFailed;
        }
        // Compared once it exists, so that a name made only by the report
        // (an input that did not exist) is found too.
        std::string clash = ReportClash(settings, items, reportFd);
        if (!clash.empty()) {
            if (created)
                RemoveCreatedReport(settings.report, reportFd);
            close(reportFd);
            return UsageError(call, clash);
        }
    }

    Accounts accounts(call, items, chosen.size(), reportFd, settings.report, run);
    auto take = [&accounts](const Finished& f) { accounts.Take(f); };
    size_t workers = BatchWorkers(settings, items.size());
    int stoppedBy = 0;
    if (workers <= 1 ||
        !ConvertInWorkers(items, chosen, settings, convert, workers, take, &stoppedBy))
        ConvertInProcess(items, chosen, settings, convert, take);
    accounts.Finish();
    int status = accounts.Status();
    if (reportFd >= 0 && close(reportFd) != 0 && status == kExitOk) {
        Complain(settings.report, WriteErrorText(errno));
        status = kExitFailed;
    }
    if (stoppedBy != 0) {
        // Everything finished is reported: the process ends by the signal
        // that stopped it, as it would have without the orderly stop.
        FlushStandardOutput();
        std::fflush(stderr);
        signal(stoppedBy, SIG_DFL);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, stoppedBy);
        sigprocmask(SIG_UNBLOCK, &only, nullptr);
        raise(stoppedBy);
    }
    return status;
}

}  // namespace cuttool
