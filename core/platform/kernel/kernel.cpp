#include "kernel.h"

#include "faults.h"
#include "files.h"
#include "globalmem.h"
#include "instances.h"
#include "localmem.h"

// Set by start-up from the command line.
int16_t __argc = 0;
char** __argv = nullptr;

namespace zplatform {

void ResetKernel() {
    CloseAllFiles();
    FreeAllGlobalBlocks();
    FreeAllLocalBlocks();
    ResetInstances();
    testing::ClearFaults();
}

}  // namespace zplatform
