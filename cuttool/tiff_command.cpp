// cuttool tiff: CUT files converted to TIFF files exactly as the converter
// writes them, through its own ConvertFile, with the source name as given
// as the document name; or, with --compression, the same rows written
// compressed through libtiff (compressed_tiff.cpp). Several files are converted in parallel by
// worker processes (the batch runner), because the conversion works on program-wide state.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "batch.h"
#include "commands.h"
#include "compressed_tiff.h"
#include "cpu_count.h"
#include "hostfiles.h"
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
    "  --compression none|g4|lzw|deflate|packbits\n"
    "                    none (the default): the converter's own file, byte for\n"
    "                    byte; g4: CCITT Group 4, the usual choice for bilevel\n"
    "                    archives; lzw, deflate, packbits: the same pixels in a\n"
    "                    file of strips of about 8 KB of pixels, compressed by\n"
    "                    libtiff (a compressed file goes to a file, not to\n"
    "                    standard output or a pipe)\n"
    "  --output-dir DIR  convert every IN.CUT into DIR, under the name the\n"
    "                    converter proposes (PIC.CUT becomes PIC.TIF)\n"
    "\n"
    "Without OUT.TIF the output is the proposed name beside the source: the\n"
    "source's own extension replaced by .TIF (a dot in a directory stays). Many\n"
    "files are converted in parallel, with a progress line and at the end a\n"
    "summary when standard error is a terminal. A file is written beside its\n"
    "name and renamed into place only when the whole conversion succeeded. A\n"
    "header of no rows, or a width outside 1 to 2560, is not a picture and is\n"
    "refused.\n" CUTTOOL_BATCH_HELP;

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
bool ConvertOne(const BatchItem& job, bool compressed, std::string* name, std::string* message) {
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
        int writeErrno = 0;
        std::string libtiffSaid = compressed ? AbandonCompressedTiff(&writeErrno) : "";
        *message = reportedText;
        if (reportedCode == IDS_FILE_NOT_FOUND) {
            // The target could not be made: "File Not Found" only when it
            // does not exist.
            *name = job.target;
            std::string why = WriteProblem(job.target);
            *message = Exists(job.target) ? why : *message + " (" + why + ")";
        } else if (reportedCode == IDS_DISK_FULL) {  // a write or the rename failed
            *name = job.target;
            if (writeErrno != 0)
                *message = LostWriteText(writeErrno);
            else if (!libtiffSaid.empty())
                *message = "cannot write a compressed TIFF file (" + libtiffSaid + ")";
            else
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

// Whether a name is standard output or another inherited descriptor, or
// an existing file that is not a regular file (a pipe, a device): an output
// written as it stands, which a compressed file, written with seeks, cannot
// go to.
bool WrittenAsItStands(const std::string& name) {
    std::string path;
    if (name == "-" || !HostPath(OutputName(name), &path))
        return name == "-";
    struct stat st;
    return zplatform::InheritedDescriptorOf(path) >= 0 ||
           (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode));
}

// One input of a batch: the conversion and, once done, the picture's size.
BatchOutcome Convert(const BatchItem& item, bool compressed) {
    BatchOutcome outcome;
    std::string name;
    if (!ConvertOne(item, compressed, &name, &outcome.message)) {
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
    if (!ParseBatchArguments(call, {"--mode", "--compression"}, &args))
        return kExitUsage;

    int16_t mode = IDM_MODEA;
    int status = ModeOption(call, args, &mode);
    if (status != kExitOk)
        return status;
    TiffCompression compression = TiffCompression::kNone;
    const std::string* c = args.Option("--compression");
    if (c != nullptr && !ParseTiffCompression(*c, &compression))
        return UsageError(
            call, "--compression takes none, g4, lzw, deflate or packbits, not '" + *c + "'");
    const bool compressed = compression != TiffCompression::kNone;
    BatchInputs in;
    status = ReadBatchInputs(call, args, &in);
    if (status != kExitOk)
        return status;

    // The converter's state, as its start-up leaves it.
    ToolInstance();
    LoadConversionTexts(hInstance);
    convMode = mode;
    lpfnErrorReport = ReportError;
    in.settings.verifyMode = mode;

    std::vector<BatchItem> items;
    if (in.outputDir != nullptr) {
        auto name = [](const std::string& source) { return LastComponent(ProposedTarget(source)); };
        status = OutputDirItems(call, in, name, &items);
        if (status != kExitOk)
            return status;
    } else {
        if (in.names.empty() || in.names.size() > 2)
            return UsageError(call, "give IN.CUT and at most one OUT.TIF (or --output-dir)");
        const std::string& source = in.names[0];
        std::string target = in.names.size() == 2 ? in.names[1] : ProposedTarget(source);
        if (target.empty())
            return UsageError(call,
                              "no output name can be proposed for '" + source + "': give OUT.TIF");
        if (compressed && WrittenAsItStands(target))
            return UsageError(call, "--compression " + *c +
                                        " writes a file with seeks: give a file name, not '" +
                                        target + "' (or --compression none)");
        items.push_back({source, target});
    }
    // The CPUs are shared among the files converted at once, as decode
    // does: a large picture alone has them all for its rows and strips; the
    // files of a batch whose workers fill the CPUs are read row by row.
    const size_t workers = std::max<size_t>(1, BatchWorkers(in.settings, items.size()));
    const long share = std::max<long>(1, UsableCpus() / static_cast<long>(workers));
    std::string problem;
    if (!UseTiffCompression(compression, static_cast<int>(share), &problem)) {
        Complain(call.command->name, problem);
        return kExitFailed;
    }
    SetBandThreads(static_cast<int16_t>(std::min<long>(share, 0x7FFF)));
    return RunBatch(call, items, in.settings,
                    [compressed](const BatchItem& item) { return Convert(item, compressed); });
}

}  // namespace cuttool
