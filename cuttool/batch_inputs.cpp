// The inputs of a batch: the operands and a list file, the items of an
// --output-dir run, and this run's share of them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <unordered_set>

#include "batch_run.h"
#include "cpu_count.h"
#include "output_file.h"

namespace cuttool {

namespace {

// Two output names that can name one file: the same without regard to case.
std::string CaseKey(const std::string& name) {
    // The cast to unsigned char matters: toupper is undefined for a negative char, which a byte
    // above 0x7F is where char is signed. "out/a.tif" and "out/A.TIF" both give "OUT/A.TIF"; the
    // key is for comparing alone, and the target keeps its own case.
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
    // A name without a host path leaves fd at -1, so it ends in the same message as a failed open.
    if (HostPath(InputName(name), &path))
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *problem = ReadProblem(name);
        return false;
    }
    // Read in pieces up to the end, not by a size asked beforehand, so a list from a pipe works
    // too. A failure midway leaves the pieces already read in *bytes; the caller must go by the
    // return value.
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

// Whether the output directory is there, made with those above it when
// `parents` asks for that: kExitOk, or the one message that says why not
// and kExitUsage (not there, or not a directory) or kExitFailed (it cannot
// be made).
int OutputDirectoryReady(const Invocation& call, const std::string& dir, bool parents) {
    std::string path;
    struct stat st;
    const std::string quoted = "the output directory '" + dir + "'";
    if (!HostPath(OutputName(dir), &path)) {
        Complain(call.command->name, quoted + " is not a file name");
        return kExitUsage;
    }
    // stat follows symbolic links, so a link to a directory is accepted as the directory.
    if (stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return kExitOk;
        Complain(call.command->name, quoted + " is not a directory");
        return kExitUsage;
    }
    if (!parents) {
        Complain(call.command->name, quoted + " does not exist (--parents creates it)");
        return kExitUsage;
    }
    // Each missing directory from the top down; one made meanwhile by
    // another run counts as made.
    for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        // The search starts at 1 so that a leading '/' gives no empty part: "/a/b/c" is made as
        // "/a", "/a/b" and last, with end at npos, the whole path.
        const std::string part = path.substr(0, end);
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
            Complain(call.command->name,
                     "cannot make " + quoted + " (" + part + ": " + std::strerror(errno) + ")");
            return kExitFailed;
        }
        // Leaves before the loop's step, where npos + 1 would wrap to 0 and start the search over.
        if (end == std::string::npos)
            break;
    }
    // EEXIST is also what mkdir gives when the name belongs to something other than a directory,
    // so the whole path is looked at once more.
    if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        Complain(call.command->name,
                 "cannot make " + quoted + " (" + path + ": " + std::strerror(ENOTDIR) + ")");
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace

std::string LastComponent(const std::string& name) {
    // A name that ends in a separator gives "", since the cut is then at the end of the string.
    size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

bool ParseBatchArguments(const Invocation& call, std::vector<std::string> valued, Arguments* args) {
    // `valued` is this function's own copy: a command passes only its own options, and those
    // shared by the batch commands are added here.
    valued.insert(valued.end(), {"--output-dir", "--files-from", "--jobs", "--shard", "--report"});
    return ParseArguments(call, valued, {"--skip-existing", "-0", "--parents", "--verify"}, args);
}

// The names keep the order of the operands and then of the list. That order gives the positions
// --shard counts, so runs that share a list must be given the same operands too.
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
        // N is parsed first because it bounds K: for "2/4", n is 4, K may be 0 to 3, and this run
        // takes the positions 2, 6, 10 and so on. The limit of LONG_MAX / 2 leaves room for the
        // sums in ShareOf and BatchWorkers.
        if (slash == std::string::npos || !ParseNumber(s->substr(slash + 1), 1, LONG_MAX / 2, &n) ||
            !ParseNumber(s->substr(0, slash), 0, n - 1, &k))
            return UsageError(call, "--shard takes K/N with 0 <= K < N, not '" + *s + "'");
        settings->shardIndex = k;
        settings->shardCount = n;
    }
    settings->skipExisting = args.Option("--skip-existing") != nullptr;
    settings->verify = args.Option("--verify") != nullptr;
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
    in->parents = args.Option("--parents") != nullptr;
    if (in->parents && in->outputDir == nullptr)
        return UsageError(call, "--parents goes with --output-dir");
    // The list is read last, so a wrong option ends the command before anything is taken from a
    // list that may be standard input.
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
    // Looked for before the first name is added, which is what leaves *names untouched on false.
    if (!nulSeparated && bytes.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    // "a\n\nb" has 4 bytes: start 0 gives "a", start 2 finds the next newline at once and adds
    // nothing, and start 3 finds none, so end becomes 4 and "b" is added. start is then 5, which
    // ends the loop.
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

int OutputDirItems(const Invocation& call, const BatchInputs& in,
                   const std::function<std::string(const std::string&)>& outputName,
                   std::vector<BatchItem>* items) {
    const std::vector<std::string>& inputs = in.names;
    const std::string& dir = *in.outputDir;
    // An empty list passes: the loop below adds nothing, and the directory is still checked or
    // made.
    if (inputs.empty() && !in.listed)
        return UsageError(call, "no CUT file given");
    std::unordered_set<std::string> targets;
    items->reserve(inputs.size());
    // Every name is checked, not just this run's share, so two inputs that clash are refused even
    // when they fall to different shards.
    for (const std::string& source : inputs) {
        std::string name = outputName(source);
        // "." and ".." would name a directory, not a file in the output directory.
        if (name.empty() || name == "." || name == "..")
            return UsageError(call, "no output name can be proposed for '" + source + "'");
        BatchItem item{source, dir + "/" + name};
        if (!targets.insert(CaseKey(item.target)).second)
            return UsageError(call, "two files would be written as '" + item.target + "'");
        items->push_back(std::move(item));
    }
    // Comes after the names, so that --parents makes no directory for a run that is refused
    // because of one of them.
    return OutputDirectoryReady(call, dir, in.parents);
}

std::vector<size_t> ShareOf(size_t count, const BatchSettings& settings) {
    std::vector<size_t> chosen;
    // Shard 1/3 of 8 inputs gives 1, 4 and 7. shardCount must be at least 1, or i would never
    // advance.
    for (size_t i = static_cast<size_t>(settings.shardIndex); i < count;
         i += static_cast<size_t>(settings.shardCount))
        chosen.push_back(i);
    return chosen;
}

size_t BatchWorkers(const BatchSettings& settings, size_t items) {
    const auto first = static_cast<size_t>(settings.shardIndex);
    const auto step = static_cast<size_t>(settings.shardCount);
    // The length of ShareOf's result without building it, rounded up: 8 items with first 1 and
    // step 3 give (7 + 2) / 3 = 3. The test keeps the unsigned subtraction from wrapping when the
    // shard starts past the end.
    const size_t share = items > first ? (items - first + step - 1) / step : 0;
    return std::min(settings.jobs, share);
}

}  // namespace cuttool
