#include "instances.h"

#include "../handles.h"
#include "../platform.h"

namespace zplatform {
namespace {

HandleTable<Instance, HandleKind::Instance>& Instances() {
    static HandleTable<Instance, HandleKind::Instance> table;
    return table;
}

}  // namespace

Instance* FindInstance(HANDLE hInstance) { return Instances().Find(hInstance); }

void ResetInstances() { Instances().Clear(); }

HANDLE RegisterModule(const ResourceModule* module) {
    if (module == nullptr) return 0;
    auto instance = std::make_unique<Instance>();
    instance->module = module;
    return Instances().Add(std::move(instance));
}

const ResourceModule* ModuleOf(HANDLE hInstance) {
    Instance* instance = FindInstance(hInstance);
    return instance ? instance->module : nullptr;
}

}  // namespace zplatform
