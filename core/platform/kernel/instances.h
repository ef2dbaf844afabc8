// Instances: one per registered program module.
#ifndef ZENDRY_PLATFORM_KERNEL_INSTANCES_H
#define ZENDRY_PLATFORM_KERNEL_INSTANCES_H

#include "../resources.h"

namespace zplatform {

struct Instance {
    const ResourceModule* module = nullptr;
};

// The instance record; nullptr for a handle that is not an instance.
Instance* FindInstance(HANDLE hInstance);

// Drops every instance (Reset).
void ResetInstances();

}  // namespace zplatform

#endif  // ZENDRY_PLATFORM_KERNEL_INSTANCES_H
