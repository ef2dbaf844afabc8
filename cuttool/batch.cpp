// The batch runner of cuttool tiff and cuttool decode.
#include "batch.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <unordered_set>

#include "cpu_count.h"
#include "kernel/replacefile.h"
#include "output_file.h"

namespace cuttool {

namespace {

// Two output names that can name one file: the same without regard to case.
std::string CaseKey(const std::string& name) {
    std::string key = name;
    for (char& c : key)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

// The bytes of a list file, or false when it cannot be read (the reason in
// *problem).
bool ReadList(const std::string& name, std::string* bytes, std::string* problem) {
    std::string path;
    int fd = -1;
    if (HostPath(InputName(name), &path))
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *problem = ReadProblem(name);
        return false;
    }
    char buffer[65536];
    for (;;) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            *problem = ReadProblem(name) + " (" + std::strerror(errno) + ")";
            close(fd);
            return false;
        }
        if (got == 0)
            break;
        bytes->append(buffer, static_cast<size_t>(got));
    }
    close(fd);
    return true;
}

// The progress line, drawn on standard error when it is a terminal.
class Progress {
  public:
    Progress(const char* command, size_t total)
        : command_(command), total_(total), shown_(total > 1 && isatty(2)) {}
    void Count(BatchOutcome::Status status) {
        done_++;
        if (status == BatchOutcome::kFailed)
            failed_++;
        if (status == BatchOutcome::kSkipped)
            skipped_++;
        Draw(done_ == total_);
    }
    // Clears the line for a message, which the next count draws under.
    void Interrupt() {
        if (shown_ && drawn_) {
            std::fputs("\r\033[K", stderr);
            drawn_ = false;
        }
    }

  private:
    void Draw(bool force) {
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
    const char* command_;
    size_t total_;
    size_t done_ = 0;
    size_t failed_ = 0;
    size_t skipped_ = 0;
    bool shown_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point last_;
};

// One input finished, as a worker reports it to the parent.
struct Finished {
    size_t index = 0;
    BatchOutcome outcome;
    long long bytes = -1;  // the output's size, -1 when it is not a file
    double milliseconds = 0;
};

// The size of the regular file an output name resolves to, or -1 (also
// for standard output and the other descriptors written as they are open,
// which are never done before they are written).
long long FileSize(const std::string& name) {
    std::string path;
    struct stat st;
    if (!HostPath(OutputName(name), &path) || zplatform::InheritedDescriptorOf(path) >= 0 ||
        stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return static_cast<long long>(st.st_size);
}

Finished Process(const std::vector<BatchItem>& items, size_t index, const BatchSettings& settings,
                 const BatchConvert& convert) {
    auto start = std::chrono::steady_clock::now();
    Finished f;
    f.index = index;
    const BatchItem& item = items[index];
    f.bytes = settings.skipExisting ? FileSize(item.target) : -1;
    if (f.bytes >= 0) {
        f.outcome.status = BatchOutcome::kSkipped;
        f.outcome.message = "the output exists";
    } else {
        f.outcome = convert(item);
        if (f.outcome.status == BatchOutcome::kConverted)
            f.bytes = FileSize(item.target);
    }
    f.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return f;
}

// A finished input through the pipe: a fixed head, then the message; one
// write of at most PIPE_BUF bytes, so the records of several workers never
// mix.
struct RecordHead {
    uint64_t index;
    int64_t width;
    int64_t height;
    int64_t bytes;
    double milliseconds;
    uint32_t messageSize;
    uint8_t status;
    uint8_t targetAtFault;
};
constexpr size_t kMessageRoom = PIPE_BUF - sizeof(RecordHead);

bool WriteAll(int fd, const char* p, size_t left) {
    while (left > 0) {
        ssize_t put = write(fd, p, left);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        p += put;
        left -= static_cast<size_t>(put);
    }
    return true;
}

bool SendRecord(int fd, const Finished& f) {
    RecordHead head{};
    head.index = f.index;
    head.width = f.outcome.width;
    head.height = f.outcome.height;
    head.bytes = f.bytes;
    head.milliseconds = f.milliseconds;
    head.messageSize = static_cast<uint32_t>(std::min(f.outcome.message.size(), kMessageRoom));
    head.status = f.outcome.status;
    head.targetAtFault = f.outcome.targetAtFault ? 1 : 0;
    char record[PIPE_BUF];
    std::memcpy(record, &head, sizeof head);
    std::memcpy(record + sizeof head, f.outcome.message.data(), head.messageSize);
    return WriteAll(fd, record, sizeof head + head.messageSize);
}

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
    void Finish() { progress_.Interrupt(); }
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

void ConvertInProcess(const std::vector<BatchItem>& items, const std::vector<size_t>& chosen,
                      const BatchSettings& settings, const BatchConvert& convert,
                      Accounts* accounts) {
    for (size_t index : chosen)
        accounts->Take(Process(items, index, settings, convert));
}

// What the parent and its workers share: the position in the chosen
// inputs of the next one to take, and whether to take any more.
struct WorkShare {
    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};
};

// The signal that stopped the batch of workers (0 while none has), and the
// share it stops.
volatile sig_atomic_t stopSignal = 0;
WorkShare* stoppedShare = nullptr;

void StopHandingOut(int signal) {
    if (stopSignal == 0)
        stopSignal = signal;
    if (stoppedShare != nullptr)
        stoppedShare->stop.store(true);
}

constexpr int kStops[] = {SIGINT, SIGTERM, SIGHUP};

// False when no worker could be started (nothing was converted). A stop
// (SIGINT, SIGTERM or SIGHUP) hands out no more inputs: the workers finish
// and report the ones they took, and *stoppedBy is then the signal.
bool ConvertInWorkers(const std::vector<BatchItem>& items, const std::vector<size_t>& chosen,
                      const BatchSettings& settings, const BatchConvert& convert, size_t workers,
                      Accounts* accounts, int* stoppedBy) {
    void* shared =
        mmap(nullptr, sizeof(WorkShare), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    int fds[2];
    if (shared == MAP_FAILED)
        return false;
    if (pipe(fds) != 0) {
        munmap(shared, sizeof(WorkShare));
        return false;
    }
    auto* share = new (shared) WorkShare();

    // The stops wait while the workers are made: each worker starts with
    // the handlers the process had, the parent with its own.
    sigset_t stops, unblocked;
    sigemptyset(&stops);
    for (int sig : kStops)
        sigaddset(&stops, sig);
    sigprocmask(SIG_BLOCK, &stops, &unblocked);
    struct sigaction previous[std::size(kStops)];
    bool installed[std::size(kStops)] = {};
    stopSignal = 0;
    stoppedShare = share;
    for (size_t k = 0; k < std::size(kStops); k++) {
        sigaction(kStops[k], nullptr, &previous[k]);
        if (previous[k].sa_handler == SIG_IGN)
            continue;  // the caller asked for this signal to be ignored
        struct sigaction action {};
        action.sa_handler = StopHandingOut;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(kStops[k], &action, nullptr);
        installed[k] = true;
    }
    auto restoreHandlers = [&] {
        for (size_t k = 0; k < std::size(kStops); k++) {
            if (installed[k])
                sigaction(kStops[k], &previous[k], nullptr);
        }
    };

    FlushStandardOutput();
    std::fflush(stderr);
    pid_t parent = getpid();
    std::vector<pid_t> children;
    for (size_t w = 0; w < workers; w++) {
        pid_t pid = fork();
        if (pid == 0) {
            restoreHandlers();
            // A parent stopped alone stops its workers too.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent)
                _exit(1);
            close(fds[0]);
            // A stop (SIGINT, SIGTERM, SIGHUP) ends a worker between two
            // files, once the one it took is written whole and reported:
            // then no temporary file of it exists, however the signal fell
            // between creating one and the name's registration for removal.
            // A stop of the parent alone ends it there too.
            for (;;) {
                sigprocmask(SIG_BLOCK, &stops, nullptr);
                size_t i = share->stop.load() ? chosen.size() : share->next.fetch_add(1);
                bool sent = i < chosen.size() &&
                            SendRecord(fds[1], Process(items, chosen[i], settings, convert));
                sigprocmask(SIG_SETMASK, &unblocked, nullptr);
                if (!sent)
                    break;
            }
            close(fds[1]);
            _exit(0);
        }
        if (pid > 0)
            children.push_back(pid);
    }
    sigprocmask(SIG_SETMASK, &unblocked, nullptr);
    close(fds[1]);
    if (children.empty()) {
        restoreHandlers();
        stoppedShare = nullptr;
        close(fds[0]);
        munmap(shared, sizeof(WorkShare));
        return false;
    }

    // Every record, until the last worker has ended, stopped or not.
    std::vector<bool> reported(items.size(), false);
    std::string pending;
    char buffer[16384];
    for (;;) {
        ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        pending.append(buffer, static_cast<size_t>(got));
        size_t used = 0;
        while (pending.size() - used >= sizeof(RecordHead)) {
            RecordHead head;
            std::memcpy(&head, pending.data() + used, sizeof head);
            if (pending.size() - used < sizeof head + head.messageSize)
                break;
            Finished f;
            f.index = head.index;
            f.outcome.status = static_cast<BatchOutcome::Status>(head.status);
            f.outcome.targetAtFault = head.targetAtFault != 0;
            f.outcome.message.assign(pending.data() + used + sizeof head, head.messageSize);
            f.outcome.width = static_cast<long>(head.width);
            f.outcome.height = static_cast<long>(head.height);
            f.bytes = head.bytes;
            f.milliseconds = head.milliseconds;
            used += sizeof head + head.messageSize;
            if (f.index < items.size() && !reported[f.index]) {
                reported[f.index] = true;
                accounts->Take(f);
            }
        }
        pending.erase(0, used);
    }
    close(fds[0]);
    for (pid_t pid : children) {
        int childStatus;
        while (waitpid(pid, &childStatus, 0) < 0 && errno == EINTR) {
        }
    }
    restoreHandlers();
    stoppedShare = nullptr;
    *stoppedBy = stopSignal;
    const size_t handedOut = std::min(share->next.load(), chosen.size());
    munmap(shared, sizeof(WorkShare));

    // A worker that died took its file with it; after a stop, what was
    // never handed out is left for a rerun.
    for (size_t k = 0; k < chosen.size(); k++) {
        if (reported[chosen[k]] || (*stoppedBy != 0 && k >= handedOut))
            continue;
        Finished f;
        f.index = chosen[k];
        f.outcome.message = "the conversion stopped";
        accounts->Take(f);
    }
    return true;
}

// Opens the report for appending: standard output (or a descriptor it
// names) as it is open, any other name created when it does not exist
// (*created then says so). -1 with *problem when it cannot be.
int OpenReport(const std::string& name, bool* created, std::string* problem) {
    std::string path;
    *created = false;
    if (!HostPath(OutputName(name), &path)) {
        *problem = "not a file name";
        return -1;
    }
    int inherited = zplatform::InheritedDescriptorOf(path);
    int fd = -1;
    if (inherited >= 0) {
        fd = fcntl(inherited, F_DUPFD_CLOEXEC, 3);
    } else {
        struct stat st;
        *created = stat(path.c_str(), &st) != 0;
        fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    }
    if (fd < 0) {
        *created = false;
        *problem = WriteProblem(name);
    }
    return fd;
}

// Removes the report that OpenReport created as fd, by the name it was
// created under (where a symbolic link led).
void RemoveCreatedReport(const std::string& name, int fd) {
    std::string path;
    struct stat opened, named;
    char* real = HostPath(OutputName(name), &path) ? realpath(path.c_str(), nullptr) : nullptr;
    if (real != nullptr && fstat(fd, &opened) == 0 && stat(real, &named) == 0 &&
        opened.st_dev == named.st_dev && opened.st_ino == named.st_ino)
        unlink(real);
    std::free(real);
}

// Why the open report reportFd cannot be written beside the run: it is the
// list, an input or an output, by whatever name. "" when it is none of them
// (a report that is not a regular file, a terminal say, is never compared).
std::string ReportClash(const BatchSettings& settings, const std::vector<BatchItem>& items,
                        int reportFd) {
    struct stat st;
    if (fstat(reportFd, &st) != 0 || !S_ISREG(st.st_mode))
        return "";
    const std::string report = "the report '" + settings.report + "' is the same file as ";
    if (!settings.list.empty() && !SameFileProblem(settings.list, settings.report).empty())
        return report + "the list '" + settings.list + "'";
    for (const BatchItem& item : items) {
        if (!SameFileProblem(item.source, settings.report).empty())
            return report + "the input '" + item.source + "'";
        if (IsSameFile(OutputName(settings.report).c_str(), OutputName(item.target).c_str()))
            return report + "the output '" + item.target + "'";
    }
    return "";
}

}  // namespace

std::string LastComponent(const std::string& name) {
    size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

bool ParseBatchArguments(const Invocation& call, std::vector<std::string> valued, Arguments* args) {
    valued.insert(valued.end(), {"--output-dir", "--files-from", "--jobs", "--shard", "--report"});
    return ParseArguments(call, valued, {"--skip-existing", "-0"}, args);
}

int ReadBatchInputs(const Invocation& call, const Arguments& args, BatchInputs* in) {
    BatchSettings* settings = &in->settings;
    in->outputDir = args.Option("--output-dir");
    // One worker for each CPU the process may use, unless told.
    settings->jobs = static_cast<size_t>(UsableCpus());
    if (const std::string* j = args.Option("--jobs")) {
        long n;
        if (!ParseNumber(*j, 1, 4096, &n))
            return UsageError(call, "--jobs takes a number from 1 to 4096, not '" + *j + "'");
        settings->jobs = static_cast<size_t>(n);
    }
    if (const std::string* s = args.Option("--shard")) {
        size_t slash = s->find('/');
        long k, n;
        if (slash == std::string::npos || !ParseNumber(s->substr(slash + 1), 1, LONG_MAX / 2, &n) ||
            !ParseNumber(s->substr(0, slash), 0, n - 1, &k))
            return UsageError(call, "--shard takes K/N with 0 <= K < N, not '" + *s + "'");
        settings->shardIndex = k;
        settings->shardCount = n;
    }
    settings->skipExisting = args.Option("--skip-existing") != nullptr;
    if (const std::string* r = args.Option("--report"))
        settings->report = *r;

    in->names = args.operands;
    const std::string* list = args.Option("--files-from");
    in->listed = list != nullptr;
    if (list != nullptr)
        settings->list = *list;
    if (args.Option("-0") != nullptr && list == nullptr)
        return UsageError(call, "-0 goes with --files-from");
    if (list != nullptr && in->outputDir == nullptr)
        return UsageError(call, "--files-from needs --output-dir");
    if (list != nullptr) {
        std::string bytes, problem;
        if (!ReadList(*list, &bytes, &problem)) {
            Complain(*list, problem);
            return kExitFailed;
        }
        if (!SplitNameList(bytes, args.Option("-0") != nullptr, &in->names))
            return UsageError(call, "the list '" + *list +
                                        "' holds a NUL character: give -0 for a list of names "
                                        "separated by NUL characters");
    }
    return kExitOk;
}

bool SplitNameList(const std::string& bytes, bool nulSeparated, std::vector<std::string>* names) {
    const char separator = nulSeparated ? '\0' : '\n';
    if (!nulSeparated && bytes.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find(separator, start);
        if (end == std::string::npos)
            end = bytes.size();
        if (end > start)  // an empty line names nothing
            names->push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return true;
}

bool OutputDirItems(const Invocation& call, const BatchInputs& in,
                    const std::function<std::string(const std::string&)>& outputName,
                    std::vector<BatchItem>* items) {
    const std::vector<std::string>& inputs = in.names;
    const std::string& dir = *in.outputDir;
    if (inputs.empty() && !in.listed) {
        UsageError(call, "no CUT file given");
        return false;
    }
    std::unordered_set<std::string> targets;
    items->reserve(inputs.size());
    for (const std::string& source : inputs) {
        std::string name = outputName(source);
        if (name.empty() || name == "." || name == "..") {
            UsageError(call, "no output name can be proposed for '" + source + "'");
            return false;
        }
        BatchItem item{source, dir + "/" + name};
        if (!targets.insert(CaseKey(item.target)).second) {
            UsageError(call, "two files would be written as '" + item.target + "'");
            return false;
        }
        items->push_back(std::move(item));
    }
    return true;
}

int RunBatch(const Invocation& call, const std::vector<BatchItem>& items,
             const BatchSettings& settings, const BatchConvert& convert) {
    std::vector<size_t> chosen;
    for (size_t i = static_cast<size_t>(settings.shardIndex); i < items.size();
         i += static_cast<size_t>(settings.shardCount))
        chosen.push_back(i);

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
    size_t workers = BatchWorkers(settings, items.size());
    int stoppedBy = 0;
    if (workers <= 1 ||
        !ConvertInWorkers(items, chosen, settings, convert, workers, &accounts, &stoppedBy))
        ConvertInProcess(items, chosen, settings, convert, &accounts);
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

size_t BatchWorkers(const BatchSettings& settings, size_t items) {
    const auto first = static_cast<size_t>(settings.shardIndex);
    const auto step = static_cast<size_t>(settings.shardCount);
    const size_t share = items > first ? (items - first + step - 1) / step : 0;
    return std::min(settings.jobs, share);
}

std::string ReportLine(const BatchItem& item, const BatchOutcome& outcome,
                       const std::string& message, long long bytes, double milliseconds,
                       const std::string& run) {
    static const char* const kStatus[] = {"converted", "failed", "skipped"};
    auto number = [](long long n) { return n < 0 ? std::string("null") : std::to_string(n); };
    char ms[32];
    std::snprintf(ms, sizeof ms, "%.3f", milliseconds);
    return "{\"source\":" + JsonString(item.source) + ",\"target\":" + JsonString(item.target) +
           ",\"status\":\"" + kStatus[outcome.status] + "\",\"message\":" + JsonString(message) +
           ",\"width\":" + number(outcome.width) + ",\"height\":" + number(outcome.height) +
           ",\"bytes\":" + number(bytes) + ",\"milliseconds\":" + ms +
           ",\"run\":" + JsonString(run) + "}\n";
}

std::string RunId(std::time_t start, long pid) {
    std::tm utc{};
    gmtime_r(&start, &utc);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return std::string(when) + "-" + std::to_string(pid);
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size();
    char escape[8];
    for (size_t i = 0; i < n;) {
        unsigned char c = s[i];
        if (c < 0x80) {
            if (c == '"' || c == '\\') {
                out += '\\';
                out += static_cast<char>(c);
            } else if (c < 0x20 || c == 0x7F) {
                std::snprintf(escape, sizeof escape, "\\u%04x", c);
                out += escape;
            } else {
                out += static_cast<char>(c);
            }
            i++;
            continue;
        }
        // The length of a well-formed sequence starting here, 0 for none:
        // no overlong form, no surrogate, nothing above U+10FFFF.
        size_t len = 0;
        if (c >= 0xC2 && c <= 0xDF)
            len = 2;
        else if (c >= 0xE0 && c <= 0xEF)
            len = 3;
        else if (c >= 0xF0 && c <= 0xF4)
            len = 4;
        if (len != 0 && i + len <= n) {
            unsigned char c1 = s[i + 1];
            unsigned char low = 0x80, high = 0xBF;
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
            else if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
            bool ok = c1 >= low && c1 <= high;
            for (size_t k = 2; ok && k < len; k++)
                ok = (s[i + k] & 0xC0) == 0x80;
            if (ok) {
                out.append(text, i, len);
                i += len;
                continue;
            }
        }
        std::snprintf(escape, sizeof escape, "\\udc%02x", c);
        out += escape;
        i++;
    }
    return out + "\"";
}

}  // namespace cuttool
