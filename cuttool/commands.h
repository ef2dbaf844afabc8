// The commands of cuttool and what they share: the command table, the
// invocation a command receives, option parsing, messages and exit codes.
//
// Adding a command takes one file and one table row:
//   1. cuttool/NAME_command.cpp defines, in namespace cuttool,
//        int NAMECommand(const Invocation& call);  // the exit status
//        extern const char NAMEHelp[];             // text after the usage line
//      and is listed in cuttoollib's sources (cuttool/CMakeLists.txt);
//   2. one X(NAME, "OPERANDS", "summary") row in CUTTOOL_COMMANDS below.
// The dispatcher (main.cpp) lists the commands in `cuttool --help`, answers
// `cuttool NAME --help` from the row and NAMEHelp, and calls NAMECommand
// with the arguments after NAME.
#ifndef ZENDRY_CUTTOOL_COMMANDS_H
#define ZENDRY_CUTTOOL_COMMANDS_H

#include <string>
#include <vector>

#include "windows.h"

// X(name, operands, summary)
#define CUTTOOL_COMMANDS(X)                                                                    \
    X(info, "FILE...", "show the size and rows of CUT files")                                  \
    X(decode, "[--format png|pgm] IN.CUT OUT | [--format png|pgm] --output-dir DIR IN.CUT...", \
      "write CUT files as grey-level images")                                                  \
    X(encode, "[--raw] IN OUT.CUT", "write a PNG image or portable map as a CUT file")         \
    X(sample, "[--width W] [--height H] OUT.CUT", "write a sample picture as a CUT file")      \
    X(tiff, "[--mode A|B|C] IN.CUT [OUT.TIF] | [--mode A|B|C] --output-dir DIR IN.CUT...",     \
      "convert CUT files to TIFF files as the converter does")                                 \
    X(thumbnail, "[-s SIZE] IN.CUT OUT.PNG", "write a small PNG picture of a CUT file")        \
    X(verify, "[--mode A|B|C] IN.CUT OUT",                                                     \
      "check every pixel of a TIFF or PNG file against its source")

namespace cuttool {

// Exit statuses.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;  // a file could not be read or written
constexpr int kExitUsage = 2;   // the command line was wrong

struct Command;

struct Invocation {
    const Command* command;
    std::vector<std::string> args;  // the arguments after the command's name
};

struct Command {
    const char* name;
    const char* operands;
    const char* summary;
    const char* help;
    int (*run)(const Invocation& call);
};

#define CUTTOOL_DECLARE_COMMAND(name, operands, summary) \
    int name##Command(const Invocation& call);           \
    extern const char name##Help[];
CUTTOOL_COMMANDS(CUTTOOL_DECLARE_COMMAND)
#undef CUTTOOL_DECLARE_COMMAND

// Every command, in table order, ended by a row with name nullptr.
extern const Command kCommands[];

// The arguments of one command: operands in order, options by name.
struct Arguments {
    std::vector<std::string> operands;
    std::vector<std::pair<std::string, std::string>> options;  // "--width", "320"

    // The value of an option, or nullptr when it was not given (the last
    // one counts when it was given twice).
    const std::string* Option(const std::string& name) const;
};

// Splits call.args into options and operands. `valued` names the options
// that take a value ("--width 320" or "--width=320"); "--" ends the
// options. On an unknown option or a missing value, reports the usage
// error and returns false.
bool ParseArguments(const Invocation& call, const std::vector<std::string>& valued,
                    Arguments* parsed);
// The same, with `flags` naming the options that take no value (each one
// given is kept with the value "").
bool ParseArguments(const Invocation& call, const std::vector<std::string>& valued,
                    const std::vector<std::string>& flags, Arguments* parsed);

// Reports a usage error of the command ("cuttool: NAME: message" and where
// to find help) and returns kExitUsage.
int UsageError(const Invocation& call, const std::string& message);

// Writes "cuttool: NAME: message" to standard error, one whole line even
// when several threads report at once.
void Complain(const std::string& name, const std::string& message);

// Flushes standard output and keeps the reason of its first failure: 0
// while everything printed has been written.
int FlushStandardOutput();

// The text of a message number from the converter's string table ("Not A
// Valid Cut File" for 3000). The table is registered on first use, and the
// program-wide hInstance is set to it when it was still 0.
std::string SystemText(int16_t id);
HANDLE ToolInstance();

// Parses a whole decimal number in [low, high]; false otherwise.
bool ParseNumber(const std::string& text, long low, long high, long* value);

// The conversion mode args' --mode names (A, B or C, in either case;
// IDM_MODEA when it is not given) into *mode: kExitOk, or kExitUsage once
// the usage error is reported.
int ModeOption(const Invocation& call, const Arguments& args, int16_t* mode);

// Whether a file name ends with the extension ext (".png"), without regard
// to case.
bool HasExtension(const std::string& name, const char* ext);

}  // namespace cuttool

#endif  // ZENDRY_CUTTOOL_COMMANDS_H
