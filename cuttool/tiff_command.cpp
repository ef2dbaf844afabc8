// cuttool tiff: CUT files converted to TIFF files exactly as the converter
// writes them, through its own ConvertFile, with the source name as given
// as the document name. Several files are converted in parallel by worker
// processes, because the conversion works on program-wide state.
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "commands.h"
#include "cpu_count.h"
#include "messages.h"
#include "output_file.h"
#include "tiff.h"

namespace cuttool {

const char tiffHelp[] =
    "Converts CUT files into one-bit TIFF files, byte for byte as the TIFF converter\n"
    "writes them: each pixel becomes one bit under the conversion mode, and the\n"
    "source name, exactly as given, is the document name.\n"
    "\n"
    "  --mode A|B|C      A: 0 black, any other value white (the default);\n"
    "                    B: odd values white; C: even values white\n"
    "  --output-dir DIR  convert every IN.CUT into DIR, under the name the\n"
    "                    converter proposes (PIC.CUT becomes PIC.TIF)\n"
    "\n"
    "Without OUT.TIF the output is the proposed name beside the source: the\n"
    "source's own extension replaced by .TIF (a dot in a directory stays). Many\n"
    "files are converted in parallel, with a progress line when standard error is\n"
    "a terminal. A file is written beside its name and renamed into place only\n"
    "when the whole conversion succeeded. A header of no rows, or a width outside\n"
    "1 to 2560, is not a picture and is refused.\n";

namespace {

struct Job {
    std::string source;  // as given: also the document name
    std::string target;  // as asked
};

// What ShowError reported during the conversion of one file.
int16_t reportedCode = 0;
std::string reportedText;

void ReportError(int16_t code, LPCSTR text) {
    if (reportedCode == 0) {
        reportedCode = code;
        reportedText = text;
    }
}

// Converts one file. Returns true on success; otherwise *name and *message
// say what failed (a message of the system's own where one applies).
bool ConvertOne(const Job& job, std::string* name, std::string* message) {
    OFSTRUCT openBuffer;

    *name = job.source;
    if (job.source.size() > FILENAME_SIZE - 1) {
        *message = "name longer than " + std::to_string(FILENAME_SIZE - 1) + " characters";
        return false;
    }
    // Nothing is created before the source is known to be readable and not
    // the target itself.
    HFILE hSource = OpenFile(InputName(job.source).c_str(), &openBuffer, OF_READ);
    if (hSource == HFILE_ERROR) {
        *message = ReadProblem(job.source);
        return false;
    }
    _lclose(hSource);
    *message = SameFileProblem(job.source, job.target);
    if (!message->empty()) {
        *name = job.target;
        return false;
    }

    reportedCode = 0;
    reportedText.clear();
    std::strcpy(sourceFileName, InputName(job.source).c_str());
    if (!ConvertFile(sourceFileName, OutputName(job.target).c_str())) {
        *message = reportedText;
        if (reportedCode == IDS_FILE_NOT_FOUND) {  // the target could not be created
            *name = job.target;
            *message += " (" + WriteProblem(job.target) + ")";
        }
        return false;
    }
    return true;
}

// The last component of a name, after its last '/' or '\'.
std::string LastComponent(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The converter's proposal for a source; "" when it has none that ends in
// the TIFF extension (standard input, or no room left for the extension),
// so that no other file is ever taken for the output.
std::string ProposedTarget(const std::string& source) {
    char target[FILENAME_SIZE];
    if (source == "-" || source.size() > FILENAME_SIZE - 1)
        return "";
    ProposeTargetName(target, source.c_str());
    return HasExtension(target, targetExt) ? target : "";
}

// Two output names that can name one file: the same without regard to case.
std::string CaseKey(const std::string& name) {
    std::string key = name;
    for (char& c : key)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

// The progress line, drawn on standard error when it is a terminal.
class Progress {
  public:
    explicit Progress(size_t total) : total_(total), shown_(total > 1 && isatty(2)) {}
    void Count(bool failed) {
        done_++;
        if (failed)
            failed_++;
        Draw(done_ == total_);
    }
    // Clears the line for a message, which the next count draws under.
    void Interrupt() {
        if (shown_ && drawn_) {
            std::fputs("\r\033[K", stderr);
            drawn_ = false;
        }
    }
    void Finish() { Interrupt(); }

  private:
    void Draw(bool force) {
        if (!shown_)
            return;
        auto now = std::chrono::steady_clock::now();
        if (!force && drawn_ && now - last_ < std::chrono::milliseconds(100))
            return;
        last_ = now;
        std::fprintf(stderr, "\r\033[Kcuttool tiff: %zu of %zu files", done_, total_);
        if (failed_ != 0)
            std::fprintf(stderr, ", %zu failed", failed_);
        std::fflush(stderr);
        drawn_ = true;
    }
    size_t total_;
    size_t done_ = 0;
    size_t failed_ = 0;
    bool shown_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point last_;
};

void Report(Progress& progress, bool ok, const std::string& name, const std::string& message) {
    if (!ok) {
        progress.Interrupt();
        Complain(name, message);
    }
    progress.Count(!ok);
}

int ConvertInProcess(const std::vector<Job>& jobs) {
    Progress progress(jobs.size());
    int status = kExitOk;
    for (const Job& job : jobs) {
        std::string name, message;
        bool ok = ConvertOne(job, &name, &message);
        if (!ok)
            status = kExitFailed;
        Report(progress, ok, name, message);
    }
    progress.Finish();
    return status;
}

// A worker's report of one file, one line through the pipe:
// "INDEX OK\n" or "INDEX FAIL NAME\tMESSAGE\n" (short enough to be written
// at once).
void WorkerLoop(const std::vector<Job>& jobs, std::atomic<size_t>* next, int out) {
    for (;;) {
        size_t i = next->fetch_add(1);
        if (i >= jobs.size())
            break;
        std::string name, message;
        bool ok = ConvertOne(jobs[i], &name, &message);
        std::string line = std::to_string(i) + (ok ? " OK" : " FAIL " + name + "\t" + message);
        if (line.size() > 4000)
            line.resize(4000);
        for (char& c : line) {
            if (c == '\n')
                c = '?';
        }
        line += "\n";
        const char* p = line.data();
        size_t left = line.size();
        while (left > 0) {
            ssize_t put = write(out, p, left);
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return;
            p += put;
            left -= static_cast<size_t>(put);
        }
    }
}

int ConvertInWorkers(const std::vector<Job>& jobs, size_t workers) {
    void* shared = mmap(nullptr, sizeof(std::atomic<size_t>), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    int fds[2];
    if (shared == MAP_FAILED)
        return ConvertInProcess(jobs);
    if (pipe(fds) != 0) {
        munmap(shared, sizeof(std::atomic<size_t>));
        return ConvertInProcess(jobs);
    }
    auto* next = new (shared) std::atomic<size_t>(0);

    FlushStandardOutput();
    std::fflush(stderr);
    std::vector<pid_t> children;
    for (size_t w = 0; w < workers; w++) {
        pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            WorkerLoop(jobs, next, fds[1]);
            close(fds[1]);
            _exit(0);
        }
        if (pid > 0)
            children.push_back(pid);
    }
    close(fds[1]);
    if (children.empty()) {
        close(fds[0]);
        munmap(shared, sizeof(std::atomic<size_t>));
        return ConvertInProcess(jobs);
    }

    Progress progress(jobs.size());
    std::vector<bool> reported(jobs.size(), false);
    int status = kExitOk;
    std::string pending;
    char buffer[8192];
    for (;;) {
        ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        pending.append(buffer, static_cast<size_t>(got));
        size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            size_t space = line.find(' ');
            size_t index = std::strtoul(line.c_str(), nullptr, 10);
            if (space == std::string::npos || index >= jobs.size())
                continue;
            reported[index] = true;
            bool ok = line.compare(space + 1, 2, "OK") == 0;
            std::string name, message;
            if (!ok) {
                status = kExitFailed;
                std::string rest = line.substr(std::min(line.size(), space + 6));
                size_t tab = rest.find('\t');
                name = rest.substr(0, tab);
                message = tab == std::string::npos ? "" : rest.substr(tab + 1);
            }
            Report(progress, ok, name, message);
        }
    }
    close(fds[0]);
    for (pid_t pid : children) {
        int childStatus;
        while (waitpid(pid, &childStatus, 0) < 0 && errno == EINTR) {
        }
    }
    munmap(shared, sizeof(std::atomic<size_t>));

    // A worker that died took its file with it.
    for (size_t i = 0; i < jobs.size(); i++) {
        if (!reported[i]) {
            status = kExitFailed;
            Report(progress, false, jobs[i].source, "the conversion stopped");
        }
    }
    progress.Finish();
    return status;
}

}  // namespace

int tiffCommand(const Invocation& call) {
    Arguments args;
    if (!ParseArguments(call, {"--mode", "--output-dir"}, &args))
        return kExitUsage;

    int16_t mode = IDM_MODEA;
    if (const std::string* m = args.Option("--mode")) {
        if (*m == "A" || *m == "a")
            mode = IDM_MODEA;
        else if (*m == "B" || *m == "b")
            mode = IDM_MODEB;
        else if (*m == "C" || *m == "c")
            mode = IDM_MODEC;
        else
            return UsageError(call, "--mode takes A, B or C, not '" + *m + "'");
    }

    // The converter's state, as its start-up leaves it.
    ToolInstance();
    LoadFixedTexts(hInstance);
    convMode = mode;
    lpfnErrorReport = ReportError;

    std::vector<Job> jobs;
    const std::string* outputDir = args.Option("--output-dir");
    if (outputDir != nullptr) {
        if (args.operands.empty())
            return UsageError(call, "no CUT file given");
        std::set<std::string> targets;
        for (const std::string& source : args.operands) {
            std::string name = LastComponent(ProposedTarget(source));
            if (name.empty() || name == "." || name == "..")
                return UsageError(call, "no output name can be proposed for '" + source + "'");
            Job job{source, *outputDir + "/" + name};
            if (!targets.insert(CaseKey(job.target)).second)
                return UsageError(call, "two files would be written as '" + job.target + "'");
            jobs.push_back(job);
        }
    } else {
        if (args.operands.empty() || args.operands.size() > 2)
            return UsageError(call, "give IN.CUT and at most one OUT.TIF (or --output-dir)");
        const std::string& source = args.operands[0];
        std::string target = args.operands.size() == 2 ? args.operands[1] : ProposedTarget(source);
        if (target.empty())
            return UsageError(call,
                              "no output name can be proposed for '" + source + "': give OUT.TIF");
        jobs.push_back({source, target});
    }

    // One worker for each CPU the process may use.
    size_t workers = static_cast<size_t>(UsableCpus());
    if (workers > jobs.size())
        workers = jobs.size();
    if (workers <= 1)
        return ConvertInProcess(jobs);
    return ConvertInWorkers(jobs, workers);
}

}  // namespace cuttool
