// cuttool tiff: CUT files converted to TIFF files exactly as the converter
// writes them, through its own ConvertFile, with the source name as given
// as the document name. Several files are converted in parallel by worker
// processes (the batch runner), because the conversion works on
// program-wide state.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "batch.h"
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
    "1 to 2560, is not a picture and is refused.\n" CUTTOOL_BATCH_HELP;

namespace {

// What ShowError reported during the conversion of one file, and the
// errno that the failure it reports left.
int16_t reportedCode = 0;
std::string reportedText;
int reportedErrno = 0;

void ReportError(int16_t code, LPCSTR text) {
    if (reportedCode == 0) {
        reportedErrno = errno;
        reportedCode = code;
        reportedText = text;
    }
}

// Whether a name leads to an existing file.
bool Exists(const std::string& name) {
    std::string path;
    struct stat st;
    return HostPath(OutputName(name), &path) && stat(path.c_str(), &st) == 0;
}

// Converts one file. Returns true on success; otherwise *name and *message
// say what failed (a message of the system's own where one applies).
bool ConvertOne(const BatchItem& job, std::string* name, std::string* message) {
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
    errno = 0;
    if (!ConvertFile(sourceFileName, OutputName(job.target).c_str())) {
        *message = reportedText;
        if (reportedCode == IDS_FILE_NOT_FOUND) {
            // The target could not be made: "File Not Found" only when it
            // does not exist.
            *name = job.target;
            std::string why = WriteProblem(job.target);
            *message = Exists(job.target) ? why : *message + " (" + why + ")";
        } else if (reportedCode == IDS_DISK_FULL) {  // a write or the rename failed
            *name = job.target;
            *message = LostWriteText(reportedErrno);
        }
        return false;
    }
    return true;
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

// One input of a batch: the conversion and, once done, the picture's size.
BatchOutcome Convert(const BatchItem& item) {
    BatchOutcome outcome;
    std::string name;
    if (!ConvertOne(item, &name, &outcome.message)) {
        outcome.targetAtFault = name != item.source;
        return outcome;
    }
    // A conversion that succeeded leaves the header's size in picWidth and
    // picHeight, as the windowed program's status line shows it.
    outcome.status = BatchOutcome::kConverted;
    outcome.width = picWidth;
    outcome.height = picHeight;
    return outcome;
}

}  // namespace

int tiffCommand(const Invocation& call) {
    Arguments args;
    if (!ParseBatchArguments(call, {"--mode"}, &args))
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
    BatchInputs in;
    int status = ReadBatchInputs(call, args, &in);
    if (status != kExitOk)
        return status;

    // The converter's state, as its start-up leaves it.
    ToolInstance();
    LoadConversionTexts(hInstance);
    convMode = mode;
    lpfnErrorReport = ReportError;

    std::vector<BatchItem> items;
    if (in.outputDir != nullptr) {
        auto name = [](const std::string& source) { return LastComponent(ProposedTarget(source)); };
        if (!OutputDirItems(call, in, name, &items))
            return kExitUsage;
    } else {
        if (in.names.empty() || in.names.size() > 2)
            return UsageError(call, "give IN.CUT and at most one OUT.TIF (or --output-dir)");
        const std::string& source = in.names[0];
        std::string target = in.names.size() == 2 ? in.names[1] : ProposedTarget(source);
        if (target.empty())
            return UsageError(call,
                              "no output name can be proposed for '" + source + "': give OUT.TIF");
        items.push_back({source, target});
    }
    // A large picture alone has every CPU for its rows; the files of a
    // batch whose workers fill the CPUs are read row by row.
    const long workers =
        static_cast<long>(std::max<size_t>(1, BatchWorkers(in.settings, items.size())));
    SetBandThreads(static_cast<int16_t>(std::clamp<long>(UsableCpus() / workers, 1, 0x7FFF)));
    return RunBatch(call, items, in.settings, Convert);
}

}  // namespace cuttool
