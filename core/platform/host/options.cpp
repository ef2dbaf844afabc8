// The options every windowed program answers before anything else, display
// or none: --help and --version (and -h, -V), from the program's module
// properties.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "resources.h"

#ifndef ZENDRY_VERSION
#define ZENDRY_VERSION "unknown"
#endif
#ifndef ZENDRY_PACKAGE
#define ZENDRY_PACKAGE "Zendry Cut File Utilities"
#endif

namespace zplatform {

namespace {

// The text without the spaces that centre it in the About box.
std::string Trimmed(const char* text) {
    std::string s = text != nullptr ? text : "";
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos)
        return "";
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

}  // namespace

void AnswerInfoOptions(int argc, char** argv) {
    if (argc < 2 || argv[1] == nullptr)
        return;
    const char* arg = argv[1];
    const bool help = std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0;
    if (!help && std::strcmp(arg, "--version") != 0 && std::strcmp(arg, "-V") != 0)
        return;
    const ModuleProperties& module = programResources.module;
    // The package's version, then the program's own, as its About box says.
    std::printf("%s %s\n", ZENDRY_PACKAGE, ZENDRY_VERSION);
    const std::string version = Trimmed(module.versionText);
    const char* name = module.description != nullptr ? module.description : module.name;
    if (!version.empty())
        std::printf("%s %s\n", name, version.c_str());
    if (help && module.usageText != nullptr)
        std::printf("\n%s", module.usageText);
    std::exit(std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1);
}

}  // namespace zplatform
