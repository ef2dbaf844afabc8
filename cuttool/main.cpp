// cuttool: the work of the CUT file utilities from a shell. The first
// argument names a command from the table in commands.h; the command gets
// the arguments after it.
#include <cstdio>
#include <cstring>

#include "commands.h"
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
                 "Exit status: 0 success, 1 a file could not be read or written, 2 usage error.\n");
}

void PrintCommandHelp(const Command& c) {
    std::printf("usage: cuttool %s %s\n\n%s.\n", c.name, c.operands, c.summary);
    if (c.help[0] != '\0')
        std::printf("\n%s", c.help);
}

bool IsHelp(const char* arg) {
    return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("cuttool: no command given\n", stderr);
        PrintToolHelp(stderr);
        return cuttool::kExitUsage;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("cuttool (Zendry Cut File Utilities) %s\n", ZENDRY_VERSION);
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
