// cuttool info: what a CUT file holds, read row by row as the programs read
// it.
#include <cstdio>
#include <string>

#include "commands.h"
#include "cut_io.h"
#include "cutcodec.h"

namespace cuttool {

// Reports on each named CUT file by decoding it once from front to back with a CutReader, keeping
// running figures rather than the rows. infoCommand parses the operands and calls ShowFile for
// each one; ShowFile gathers its figures first, then prints them. The first problem met is the one
// kept: it is printed with the figures, repeated through Complain, and makes the exit status
// kExitFailed.
const char infoHelp[] =
    "For each FILE: its width and height, how many rows could be read, the\n"
    "shortest and the longest decoded row in pixels, how many records ended at\n"
    "the codec's capacity (end byte 0x80), and the first problem met, if any.\n"
    "Records that end at neither end byte (cut short by the record's length or\n"
    "by the 2560-pixel row) are counted too, and bytes after the last row, which\n"
    "the programs do not read, are reported with the whole records among them.\n"
    "A width outside 1 to 2560 or a height below 1 is a problem: the converter\n"
    "refuses such a file.\n"
    "\n"
    "Exit status 1 when any file has a problem.\n";

namespace {

// Reports one file on standard output; false when it has a problem.
bool ShowFile(const std::string& path) {
    CutReader reader;
    std::string problem;
    long rowsRead = 0;
    // -1 stands for no row yet, so a decoded length of 0 would still count as the shortest.
    int shortest = -1;
    int longest = -1;
    long cutAtCapacity = 0;
    long withoutEnd = 0;
    long bytesAfter = -1;
    long recordsAfter = 0;

    bool headerRead = false;
    int16_t code = reader.Open(path);
    if (code != 0) {
        problem = reader.Problem(code);
    } else {
        headerRead = true;
        // A header problem does not stop the reading. It stays the reported problem even if a row
        // fails later, and with a height below 1 the loop is skipped while code is still 0 from
        // Open.
        problem = reader.HeaderProblem();
        for (long row = 1; row <= reader.Header().height; row++) {
            code = reader.NextRow();
            if (code != 0) {
                if (problem.empty())
                    problem = reader.RowProblem(row);
                break;
            }
            rowsRead++;
            int n = reader.Count();
            if (shortest < 0 || n < shortest)
                shortest = n;
            if (n > longest)
                longest = n;
            if (reader.EndByte() == CUT_END_FULL)
                cutAtCapacity++;
            else if (reader.EndByte() < 0)
                withoutEnd++;
        }
        // Taken before the loop below moves the reader on. After a failed row it stays -1, which
        // skips both that loop and the lines about trailing bytes.
        if (code == 0)
            bytesAfter = reader.BytesLeft();
        // Whole records among them, which the programs never read.
        while (bytesAfter > 0 && reader.NextRow() == 0)
            recordsAfter++;
    }

    std::printf("%s:\n", path.c_str());
    if (!headerRead) {
        std::printf("  problem: %s\n", problem.c_str());
    } else {
        std::printf("  width: %d\n  height: %d\n  rows read: %ld\n", reader.Header().width,
                    reader.Header().height, rowsRead);
        if (rowsRead > 0)
            std::printf("  shortest row: %d %s\n  longest row: %d %s\n", shortest,
                        shortest == 1 ? "pixel" : "pixels", longest,
                        longest == 1 ? "pixel" : "pixels");
        else
            std::printf("  shortest row: -\n  longest row: -\n");
        std::printf("  records cut at capacity (0x80): %ld\n", cutAtCapacity);
        if (withoutEnd > 0)
            std::printf("  records without an end byte: %ld\n", withoutEnd);
        if (bytesAfter > 0 && recordsAfter > 0)
            std::printf("  bytes after the last row: %ld (not read; %ld whole %s)\n", bytesAfter,
                        recordsAfter, recordsAfter == 1 ? "record" : "records");
        else if (bytesAfter > 0)
            std::printf("  bytes after the last row: %ld (not read)\n", bytesAfter);
        std::printf("  problem: %s\n", problem.empty() ? "none" : problem.c_str());
    }
    // Flushed before Complain so that the figures come ahead of the message when both streams go
    // to one place.
    FlushStandardOutput();
    if (!problem.empty()) {
        Complain(path, problem);
        return false;
    }
    return true;
}

}  // namespace

int infoCommand(const Invocation& call) {
    Arguments args;
    if (!ParseArguments(call, {}, &args))
        return kExitUsage;
    if (args.operands.empty())
        return UsageError(call, "no FILE given");
    bool allGood = true;
    // ShowFile stands left of && so that it runs for each operand; with the order reversed, the
    // files after the first bad one would go unreported.
    for (const std::string& path : args.operands)
        allGood = ShowFile(path) && allGood;
    return allGood ? kExitOk : kExitFailed;
}

}  // namespace cuttool
