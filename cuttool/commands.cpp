// The command table and the helpers every command uses.
#include "commands.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <strings.h>

#include "appstate.h"
#include "cmdids.h"
#include "platform.h"

namespace cuttool {

// For info, #name gives the string "info" and the ## pastes give infoHelp and infoCommand, so a
// row whose command lacks either definition does not build or link.
#define CUTTOOL_COMMAND_ROW(name, operands, summary) \
    {#name, operands, summary, name##Help, name##Command},
const Command kCommands[] = {
    CUTTOOL_COMMANDS(CUTTOOL_COMMAND_ROW){nullptr, nullptr, nullptr, nullptr, nullptr}};
#undef CUTTOOL_COMMAND_ROW

// The pointer leads into options and holds only until that vector changes. A flag that was given
// yields a pointer to an empty string, not nullptr.
const std::string* Arguments::Option(const std::string& name) const {
    const std::string* value = nullptr;
    for (const auto& option : options) {
        if (option.first == name)
            value = &option.second;
    }
    return value;
}

bool ParseArguments(const Invocation& call, const std::vector<std::string>& valued,
                    Arguments* parsed) {
    return ParseArguments(call, valued, {}, parsed);
}

// Results are appended to *parsed, which is not cleared first; after a false return it still holds
// whatever came before the bad argument.
bool ParseArguments(const Invocation& call, const std::vector<std::string>& valued,
                    const std::vector<std::string>& flags, Arguments* parsed) {
    bool optionsEnded = false;
    for (size_t i = 0; i < call.args.size(); i++) {
        const std::string& arg = call.args[i];
        // The size test lets an empty argument through as an operand as well. A negative number
        // such as "-5" goes on as an option name, unless "--" came earlier.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            parsed->operands.push_back(arg);  // "-" alone is an operand too
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name = arg;
        std::string value;
        bool hasValue = false;
        size_t equals = arg.find('=');
        // Only long options split at the first '=': "--width=320" becomes "--width" and "320",
        // while "-s=64" stays whole and matches no "-s". "--width=" counts as having a value, an
        // empty one, so the next argument is not taken.
        if (arg.compare(0, 2, "--") == 0 && equals != std::string::npos) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
            hasValue = true;
        }
        bool flag = false;
        for (const std::string& f : flags)
            flag = flag || f == name;
        if (flag) {
            if (hasValue) {
                UsageError(call, "option '" + name + "' takes no value");
                return false;
            }
            parsed->options.emplace_back(name, "");
            continue;
        }
        bool known = false;
        for (const std::string& v : valued)
            known = known || v == name;
        if (!known) {
            UsageError(call, "unknown option '" + name + "'");
            return false;
        }
        if (!hasValue) {
            if (i + 1 >= call.args.size()) {
                UsageError(call, "option '" + name + "' needs a value");
                return false;
            }
            // The next argument is taken whatever it looks like, even "--" or another option's
            // name, and the increment keeps the loop from reading it again.
            value = call.args[++i];
        }
        parsed->options.emplace_back(name, value);
    }
    return true;
}

int UsageError(const Invocation& call, const std::string& message) {
    Complain(call.command->name, message);
    std::fprintf(stderr, "Try 'cuttool %s --help'.\n", call.command->name);
    return kExitUsage;
}

void Complain(const std::string& name, const std::string& message) {
    static std::mutex lock;
    std::lock_guard<std::mutex> hold(lock);
    std::string line = "cuttool: " + name + ": " + message + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

int FlushStandardOutput() {
    static int firstError = 0;
    // errno is cleared so that a stale value is not taken for the reason. ferror also catches an
    // earlier failed print when this flush has nothing left to write; with no errno to explain it,
    // EIO stands in.
    errno = 0;
    if ((std::fflush(stdout) != 0 || std::ferror(stdout)) && firstError == 0)
        firstError = errno != 0 ? errno : EIO;
    return firstError;
}

HANDLE ToolInstance() {
    // The initializer runs once, even when several threads make the first call.
    static HANDLE instance = [] {
        HANDLE h = zplatform::RegisterModule(&programResources);
        if (hInstance == 0)
            hInstance = h;
        return h;
    }();
    return instance;
}

std::string SystemText(int16_t id) {
    char text[MESSAGE_SIZE];
    if (LoadString(ToolInstance(), (WORD)id, text, sizeof text) <= 0)
        return "message " + std::to_string(id);
    return text;
}

int ModeOption(const Invocation& call, const Arguments& args, int16_t* mode) {
    *mode = IDM_MODEA;
    if (const std::string* m = args.Option("--mode")) {
        if (*m == "A" || *m == "a")
            *mode = IDM_MODEA;
        else if (*m == "B" || *m == "b")
            *mode = IDM_MODEB;
        else if (*m == "C" || *m == "c")
            *mode = IDM_MODEC;
        else
            return UsageError(call, "--mode takes A, B or C, not '" + *m + "'");
    }
    return kExitOk;
}

bool ParseNumber(const std::string& text, long low, long high, long* value) {
    // At most 18 digits, leading zeros included, keeps strtol from overflowing a 64-bit long. The
    // digit check below refuses signs and spaces, so a negative number fails even when low is
    // negative.
    if (text.empty() || text.size() > 18)
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    long v = std::strtol(text.c_str(), nullptr, 10);
    if (v < low || v > high)
        return false;
    *value = v;
    return true;
}

bool HasExtension(const std::string& name, const char* ext) {
    size_t n = std::strlen(ext);
    // A name that is nothing but the extension, such as ".png", does not count. For "a.png" the
    // comparison starts at 5 - 4 = 1.
    if (name.size() <= n)
        return false;
    return strcasecmp(name.c_str() + name.size() - n, ext) == 0;
}

}  // namespace cuttool
