// Instances: one per registered program module.
#ifndef ZENDRY_PLATFORM_KERNEL_INSTANCES_H
#define ZENDRY_PLATFORM_KERNEL_INSTANCES_H

#include <cstdint>
#include <vector>

#include "resources.h"

namespace zplatform {

// A copy of one range of program data, kept for a later instance to read.
struct InstanceDataRange {
    uintptr_t start = 0;
    std::vector<char> bytes;
};

struct Instance {
    const ResourceModule* module = nullptr;
    // The program data as this instance left it (only for an instance that
    // stands for a previous one).
    std::vector<InstanceDataRange> data;
};

// The instance record; nullptr for a handle that is not an instance.
Instance* FindInstance(HANDLE hInstance);

// The module of the program that runs: the one registered last (by
// RegisterModule) that is still registered; nullptr before any.
const ResourceModule* ProgramModule();

// Drops every instance (Reset).
void ResetInstances();

}  // namespace zplatform

#endif  // ZENDRY_PLATFORM_KERNEL_INSTANCES_H
