#include "kernel.h"

#include "windows.h"

#include "bands.h"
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

namespace {

// The reason of the last failed call, one for each thread.
thread_local DWORD lastError = ERROR_SUCCESS;

}  // namespace

DWORD FAR PASCAL GetLastError(void) {
    return lastError;
}

void FAR PASCAL SetLastError(DWORD dwErrCode) {
    lastError = dwErrCode;
}

namespace zplatform {

void ResetKernel() {
    EndAllBandJobs();
    CloseAllFiles();
    ForgetFolders();
    FreeAllGlobalBlocks();
    FreeAllLocalBlocks();
    ResetInstances();
    testing::ClearFaults();
    SetLastError(ERROR_SUCCESS);
}

}  // namespace zplatform

BOOL FAR PASCAL SetCurrentDirectory(LPCSTR lpPathName) {
    if (lpPathName == nullptr)
        return FALSE;
    return zplatform::SetDosCurrentDirectory(lpPathName) ? TRUE : FALSE;
}
