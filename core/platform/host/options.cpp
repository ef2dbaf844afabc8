// The options every windowed program answers before anything else, display
// or none: --help and --version, from the program's module properties.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "resources.h"

#ifndef ZENDRY_VERSION
#define ZENDRY_VERSION "unknown"
#endif

namespace zplatform {

void AnswerInfoOptions(int argc, char** argv) {
    if (argc < 2 || argv[1] == nullptr)
        return;
    bool help = std::strcmp(argv[1], "--help") == 0;
    if (!help && std::strcmp(argv[1], "--version") != 0)
        return;
    const ModuleProperties& module = programResources.module;
    std::printf("%s %s\n", module.description != nullptr ? module.description : module.name,
                ZENDRY_VERSION);
    if (help && module.usageText != nullptr)
        std::printf("\n%s", module.usageText);
    std::exit(std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1);
}

}  // namespace zplatform
