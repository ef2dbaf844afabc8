// Hooks for the kernel services' tests, for program tests that start a
// later instance, and (in test builds) for tests that make a chosen call of
// a service fail.
#ifndef ZENDRY_PLATFORM_KERNEL_TESTHOOKS_H
#define ZENDRY_PLATFORM_KERNEL_TESTHOOKS_H

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "resources.h"

namespace zplatform::testing {

// Registers an instance of module that stands for a previous instance, and
// keeps a copy of the given ranges of program data as they are now.
// GetInstanceData(handle, p, n) then copies from that copy when [p, p+n)
// lies inside one range. 0 when module is null.
HANDLE CapturePreviousInstance(const ResourceModule* module,
                               std::initializer_list<std::pair<const void*, size_t>> dataRanges);

// The largest global block GlobalAlloc gives (1 GiB unless set; ResetKernel
// restores it).
void SetGlobalCeiling(DWORD bytes);

// What the kernel holds now: open files, live global blocks, and the bytes
// of the local heap in use (overhead included).
struct KernelObjects {
    size_t openFiles;
    size_t globalBlocks;
    size_t localBytes;
    bool operator==(const KernelObjects&) const = default;
};
KernelObjects CountKernelObjects();

// ---- fault injection (test builds) -------------------------------------------
// The services whose calls can be made to fail. A failed call does what the
// platform does when it cannot serve: OpenFile gives HFILE_ERROR (nErrCode
// 5, access denied), _lread and _lwrite move nothing and give -1, _lclose
// closes the file but gives HFILE_ERROR, OpenFileBeside gives HFILE_ERROR
// (nErrCode 5), _lcommit closes the file and removes what it wrote, giving
// HFILE_ERROR (the name keeps what it held), GlobalAlloc and LocalAlloc give 0,
// GlobalLock gives null and leaves the lock count, OpenClipboard gives
// FALSE, GetClipboardData 0, SetClipboardData 0 (the bitmap stays the
// caller's) and CreateBitmap 0.
enum class FaultPoint : uint8_t {
    OpenFile,
    LRead,
    LWrite,
    LClose,
    GlobalAlloc,
    GlobalLock,
    LocalAlloc,
    OpenClipboard,
    GetClipboardData,
    SetClipboardData,
    CreateBitmap,
    OpenFileBeside,
    LCommit,
};
constexpr int kFaultPointCount = 13;
// The service's name as the programs call it ("_lread").
const char* FaultPointName(FaultPoint point);

// Every call of each service is counted from 1 (Reset and ClearFaults
// start the counts again). From now on the nth call of point fails; n of 0
// disarms it. Only one call of each point fails, and several points may be
// armed at once. In builds without ZENDRY_TEST_BUILD nothing is counted and
// no call fails.
void FailNthCall(FaultPoint point, long n);
// The calls of point made since the counts last started.
long CallCount(FaultPoint point);
// Disarms every point and starts every count again.
void ClearFaults();

}  // namespace zplatform::testing

#endif  // ZENDRY_PLATFORM_KERNEL_TESTHOOKS_H
