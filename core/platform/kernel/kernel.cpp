#include "kernel.h"

#include "../windows.h"

#include "dosnames.h"
#include "faults.h"
#include "files.h"
#include "folders.h"
#include "globalmem.h"
#include "instances.h"
#include "localmem.h"

// Set by start-up from the command line.
int16_t __argc = 0;
char** __argv = nullptr;

namespace zplatform {

void ResetKernel() {
    CloseAllFiles();
    ForgetFolders();
    FreeAllGlobalBlocks();
    FreeAllLocalBlocks();
    ResetInstances();
    testing::ClearFaults();
}

}  // namespace zplatform

BOOL FAR PASCAL SetCurrentDirectory(LPCSTR lpPathName) {
    if (lpPathName == nullptr)
        return FALSE;
    return zplatform::SetDosCurrentDirectory(lpPathName) ? TRUE : FALSE;
}
