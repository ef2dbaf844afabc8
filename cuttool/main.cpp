// cuttool: the work of the CUT file utilities from a shell. The first
// argument names a command from the table in commands.h; the command gets
// the arguments after it.
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "commands.h"
#include "hostfiles.h"
#include "output_file.h"
#include "platform.h"

namespace {

using cuttool::Command;
using cuttool::kCommands;

void PrintToolHelp(FILE* out) {
    std::fprintf(out,
                 "usage: cuttool COMMAND [ARGUMENTS]\n"
                 "\n"
                 "Reads and writes CUT image files as the Zendry Cut File Utilities do.\n"
                 "\n"
                 "Commands:\n");
    for (const Command* c = kCommands; c->name != nullptr; c++)
        std::fprintf(out, "  %-8s %s\n", c->name, c->summary);
    std::fprintf(out,
                 "\n"
                 "'cuttool COMMAND --help' describes one command.\n"
                 "\n"
                 "Names: a name that names an existing file exactly as given is that file,\n"
                 "whatever bytes it holds. Any other name, of a file read or written, is taken\n"
                 "as the programs take one: '\\' and '/' both separate directories, a part that\n"
                 "names no entry exactly matches one without regard to case (the same one in\n"
                 "every run), a new file gets the name as given, and C: is the root; a name\n"
                 "the programs could not take at all (holding '*', '?' or a control character,\n"
                 "or naming another drive) is taken as given. '-' is standard input for a file\n"
                 "read and standard output for a file written. A file written goes beside its\n"
                 "name and replaces it only when complete; a device or a pipe is written as it\n"
                 "is open, and an output that is the input, by whatever name, is refused.\n"
                 "\n"
                 "Exit status: 0 success, 1 a file could not be read or written (standard\n"
                 "output included), 2 usage error.\n");
}

void PrintCommandHelp(const Command& c) {
    std::printf("usage: cuttool %s %s\n\n%s.\n", c.name, c.operands, c.summary);
    if (c.help[0] != '\0')
        std::printf("\n%s", c.help);
}

bool IsHelp(const char* arg) {
    return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0;
}

// Runs the command line; the exit status.
int Run(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("cuttool: no command given\n", stderr);
        PrintToolHelp(stderr);
        return cuttool::kExitUsage;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("cuttool (%s) %s\n", ZENDRY_PACKAGE, ZENDRY_VERSION);
        return cuttool::kExitOk;
    }
    if (IsHelp(argv[1]) || std::strcmp(argv[1], "help") == 0) {
        if (argc > 2 && !IsHelp(argv[1])) {
            for (const Command* c = kCommands; c->name != nullptr; c++) {
                if (std::strcmp(c->name, argv[2]) == 0) {
                    PrintCommandHelp(*c);
                    return cuttool::kExitOk;
                }
            }
        }
        PrintToolHelp(stdout);
        return cuttool::kExitOk;
    }

    const Command* command = nullptr;
    for (const Command* c = kCommands; c->name != nullptr; c++) {
        if (std::strcmp(c->name, argv[1]) == 0)
            command = c;
    }
    if (command == nullptr) {
        std::fprintf(stderr, "cuttool: unknown command '%s'\nTry 'cuttool --help'.\n", argv[1]);
        return cuttool::kExitUsage;
    }

    // The platform without a display: a message box prints its text on
    // standard error instead of showing.
    if (!zplatform::Start(argc, argv, zplatform::HostMode::Console)) {
        std::fputs("cuttool: the platform cannot start\n", stderr);
        return cuttool::kExitFailed;
    }

    cuttool::Invocation call{command, {}};
    for (int i = 2; i < argc; i++) {
        if (std::strcmp(argv[i], "--") == 0) {
            call.args.insert(call.args.end(), argv + i, argv + argc);
            break;
        }
        if (IsHelp(argv[i])) {
            PrintCommandHelp(*command);
            return cuttool::kExitOk;
        }
        call.args.push_back(argv[i]);
    }
    return command->run(call);
}

// What was printed must have reached standard output: a status of 1 (or
// the status already failing) when it did not.
int FinishOutput(int status) {
    int err = cuttool::FlushStandardOutput();
    if (std::fclose(stdout) != 0 && err == 0)
        err = errno != 0 ? errno : EIO;
    if (err == 0)
        return status;
    cuttool::Complain("standard output", cuttool::WriteErrorText(err));
    return status == cuttool::kExitOk ? cuttool::kExitFailed : status;
}

}  // namespace

int main(int argc, char** argv) {
    // No file this process opens takes the number of a closed standard
    // descriptor, and a write past a file-size limit is a short write that
    // the commands report, not a signal that ends the process.
    zplatform::ReserveStandardDescriptors();
    signal(SIGXFSZ, SIG_IGN);
    return FinishOutput(Run(argc, argv));
}
