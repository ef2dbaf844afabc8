// Many files converted by one command (cuttool tiff, cuttool decode): the
// inputs from the operands and a list file, the share of them this run
// takes, the worker processes, the progress line on a terminal and the
// report of one JSON line per input.
//
// The conversions run in worker processes, because the converter works on
// program-wide state (one conversion at a time in a process); cuttool runs
// on the console driver, with no Qt and no window, so a worker is a plain
// fork of the parent. The parent alone prints messages, draws the progress
// line and writes the report, one line as each input finishes. The parts
// of a run are in batch.cpp, batch_inputs.cpp, batch_workers.cpp,
// batch_progress.cpp and batch_report.cpp (batch_run.h).
#ifndef ZENDRY_CUTTOOL_BATCH_H
#define ZENDRY_CUTTOOL_BATCH_H

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "commands.h"

namespace cuttool {

// One input and the output it becomes.
struct BatchItem {
    std::string source;  // as given
    std::string target;  // as asked or proposed
};

// What converting one input gave.
struct BatchOutcome {
    enum Status : uint8_t { kConverted, kFailed, kSkipped };
    Status status = kFailed;
    bool targetAtFault = false;  // the message is about the target, not the source
    std::string message;         // why it failed
    long width = -1;             // the picture's size, -1 while unknown
    long height = -1;
    // With --verify: whether the output was read back and matched its
    // source (a mismatch is a failed input).
    enum Verified : uint8_t { kNotVerified, kVerified, kVerifyFailed };
    Verified verified = kNotVerified;
    // With a report: the SHA-256 of the source and of the output, in
    // lower-case hexadecimal, "" where not taken (a skipped input, an output
    // not written, a name that is not a regular file).
    std::string sourceSha256;
    std::string targetSha256;
};

using BatchConvert = std::function<BatchOutcome(const BatchItem&)>;

// The help text of the batch options, a literal to end a command's own.
#define CUTTOOL_BATCH_HELP                                                            \
    "\n"                                                                              \
    "Batch options:\n"                                                                \
    "  --files-from FILE  convert the names in FILE too, one a line, after the\n"     \
    "                     operands (- for standard input; needs --output-dir)\n"      \
    "  -0                 the names in FILE are separated by NUL characters (a\n"     \
    "                     list of lines holding one is refused without -0)\n"         \
    "  --jobs N           convert in at most N processes (default: one for each\n"    \
    "                     CPU the process may use, within its cgroup's quota)\n"      \
    "  --skip-existing    leave out each input whose output file exists: an\n"        \
    "                     output is complete or absent, so a rerun after an\n"        \
    "                     interruption converts only what is missing\n"               \
    "  --shard K/N        take only the inputs whose position in the list\n"          \
    "                     (counted from 0) is K modulo N, so N runs share a list\n"   \
    "  --report FILE      add one JSON line per input to FILE as it finishes (-\n"    \
    "                     for standard output; never the list, an input or an\n"      \
    "                     output): source, target, status (converted, failed or\n"    \
    "                     skipped), message, width, height, bytes of the output,\n"   \
    "                     milliseconds, source_sha256 and target_sha256 (the\n"       \
    "                     SHA-256 of each file, null where there is none),\n"         \
    "                     verified (true, false, or null without --verify), and\n"    \
    "                     run: the run's id, its UTC start and process,\n"            \
    "                     YYYY-MM-DDTHH:MM:SSZ-PID, the same on each of its\n"        \
    "                     lines; an existing FILE is appended to\n"                   \
    "  --verify           read each output back with libtiff or libpng and compare\n" \
    "                     every pixel with the source (as cuttool verify does); an\n" \
    "                     output that differs is removed and its input failed\n"      \
    "  --parents          make the --output-dir directory, and those above it,\n"     \
    "                     when it is not there (without it, a missing directory\n"    \
    "                     is a usage error, said before any input is read)\n"

struct BatchSettings {
    size_t jobs = 1;            // worker processes at most
    bool skipExisting = false;  // an input whose target is a file counts as done
    std::string report;         // where the JSON lines go; "" for nowhere
    std::string list;           // the list the names came from; "" for none
    long shardIndex = 0;        // this run takes the positions i with
    long shardCount = 1;        //   i % shardCount == shardIndex
    bool verify = false;        // each output read back and compared with its source
    int16_t verifyMode = 0;     // the conversion mode a TIFF output is compared under
};

// Parses a batch command's arguments: its own valued options, --output-dir
// and the batch options. On an unknown option or a missing value, reports
// the usage error and returns false.
bool ParseBatchArguments(const Invocation& call, std::vector<std::string> valued, Arguments* args);

// What a batch command line asks for, beside the command's own options.
struct BatchInputs {
    BatchSettings settings;
    std::vector<std::string> names;          // the operands, then the names of --files-from
    const std::string* outputDir = nullptr;  // --output-dir, or nullptr
    bool parents = false;                    // --parents: make the directory when it is not there
    bool listed = false;                     // --files-from was given
};

// Reads the batch options of args and the names. On a wrong option (a list
// without --output-dir among them) or a list of lines holding a NUL
// character, reports the usage error and returns kExitUsage; on a list that
// cannot be read, kExitFailed; otherwise kExitOk.
int ReadBatchInputs(const Invocation& call, const Arguments& args, BatchInputs* in);

// Appends the names of a list's bytes to *names: one a line, or with
// nulSeparated one before each NUL character; an empty one names nothing,
// and the last one needs no separator after it. False, with nothing
// appended, when a list of lines holds a NUL character (which no name can
// hold: it is a list for -0).
bool SplitNameList(const std::string& bytes, bool nulSeparated, std::vector<std::string>* names);

// The items of an --output-dir run: each name into the directory under the
// name outputName gives for it (a last component, "" when there is none).
// A usage error, reported, when no CUT file is given (an empty list is
// nothing to do), an input has no output name or two would be written under
// one name (without regard to case); then, once the items are known, when
// the directory is not there (made, with those above it, for --parents) or
// is not a directory. kExitOk; kExitUsage; kExitFailed when --parents
// cannot make it. Each is said in one message, before any input is read.
int OutputDirItems(const Invocation& call, const BatchInputs& in,
                   const std::function<std::string(const std::string&)>& outputName,
                   std::vector<BatchItem>* items);

// The last component of a name, after its last '/' or '\'.
std::string LastComponent(const std::string& name);

// Converts this run's share of items with convert, in up to settings.jobs
// processes. Messages go to standard error as "cuttool: NAME: message".
// The report is appended to (created when it does not exist); a report
// that is the list, an input or an output is a usage error before anything
// is converted. kExitOk, kExitUsage, or kExitFailed when any input failed
// or the report could not be written.
int RunBatch(const Invocation& call, const std::vector<BatchItem>& items,
             const BatchSettings& settings, const BatchConvert& convert);

// The worker processes RunBatch runs for so many items under settings: one
// for each item of this run's share, at most settings.jobs. A conversion
// that could use several threads shares the CPUs among them.
size_t BatchWorkers(const BatchSettings& settings, size_t items);

// The report's line for one input, ended by a newline: a JSON object of the
// item's source and target, the outcome's status, the message, the
// picture's width and height, the output's bytes (null for -1 and unknown
// sizes), the milliseconds, the SHA-256 of the source and of the output
// (null where not taken), whether the output was verified (null when it
// was not asked), and last the run's id.
std::string ReportLine(const BatchItem& item, const BatchOutcome& outcome,
                       const std::string& message, long long bytes, double milliseconds,
                       const std::string& run);

// The id of a run that started at the time `start` in process pid:
// its UTC start as YYYY-MM-DDTHH:MM:SSZ, a '-' and the pid.
std::string RunId(std::time_t start, long pid);

// A JSON string literal of text: quotes and control characters escaped,
// and each byte that is not part of valid UTF-8 written as the escape
// \udcXX of its value XX (80 to ff), so the line stays valid and the name
// can be told back byte for byte.
std::string JsonString(const std::string& text);

}  // namespace cuttool

#endif  // ZENDRY_CUTTOOL_BATCH_H
