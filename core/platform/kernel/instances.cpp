/*
 * Keeps a record for each registered module under a handle, and lets a program copy data from an
 * earlier instance. RegisterModule also sizes the local heap from the module and remembers the
 * handle for ProgramModule. CapturePreviousInstance saves ranges of memory with their addresses;
 * GetInstanceData looks up the same address in that copy and writes the saved bytes over the live
 * ones.
 */
#include "instances.h"

#include <cstring>

#include "handles.h"
#include "platform.h"
#include "localmem.h"
#include "testhooks.h"

namespace zplatform {
namespace {

HandleTable<Instance, HandleKind::Instance>& Instances() {
    static HandleTable<Instance, HandleKind::Instance> table;
    return table;
}

// The instance RegisterModule made last.
HANDLE lastRegistered = 0;

}  // namespace

Instance* FindInstance(HANDLE hInstance) {
    return Instances().Find(hInstance);
}

void ResetInstances() {
    Instances().Clear();
}

HANDLE RegisterModule(const ResourceModule* module) {
    if (module == nullptr)
        return 0;
    auto instance = std::make_unique<Instance>();
    instance->module = module;
    HANDLE h = Instances().Add(std::move(instance));
    if (h != 0) {
        SetLocalHeapSize(module->module.heapSize);
        lastRegistered = h;
    }
    return h;
}

const ResourceModule* ProgramModule() {
    return ModuleOf(lastRegistered);
}

const ResourceModule* ModuleOf(HANDLE hInstance) {
    Instance* instance = FindInstance(hInstance);
    return instance ? instance->module : nullptr;
}

// Leaves lastRegistered and the local heap's size alone, so the captured instance does not become
// the running program.
HANDLE testing::CapturePreviousInstance(
    const ResourceModule* module,
    std::initializer_list<std::pair<const void*, size_t>> dataRanges) {
    if (module == nullptr)
        return 0;
    auto instance = std::make_unique<Instance>();
    instance->module = module;
    for (const auto& [p, n] : dataRanges) {
        if (p == nullptr || n == 0)
            continue;
        InstanceDataRange range;
        range.start = reinterpret_cast<uintptr_t>(p);
        range.bytes.assign(static_cast<const char*>(p), static_cast<const char*>(p) + n);
        instance->data.push_back(std::move(range));
    }
    return Instances().Add(std::move(instance));
}

}  // namespace zplatform

int16_t FAR PASCAL GetInstanceData(HANDLE hInstance, NPSTR pData, int16_t nCount) {
    zplatform::Instance* instance = zplatform::FindInstance(hInstance);
    if (instance == nullptr || pData == nullptr || nCount <= 0)
        return 0;
    uintptr_t start = reinterpret_cast<uintptr_t>(pData);
    size_t count = static_cast<size_t>(nCount);
    for (const zplatform::InstanceDataRange& range : instance->data) {
        if (start < range.start)
            continue;
        size_t offset = start - range.start;
        // Comparing with what is left after offset avoids a sum that could overflow. With 10 bytes
        // saved, offset 6 and count 4 fit, while count 5 does not and the next range is tried.
        if (offset > range.bytes.size() || count > range.bytes.size() - offset)
            continue;
        std::memcpy(pData, range.bytes.data() + offset, count);
        return nCount;
    }
    return 0;
}

// No thunk is made, so FreeProcInstance has nothing to release.
FARPROC FAR PASCAL MakeProcInstance(FARPROC lpProc, HANDLE /*hInstance*/) {
    return lpProc;
}

void FAR PASCAL FreeProcInstance(FARPROC /*lpProc*/) {}
