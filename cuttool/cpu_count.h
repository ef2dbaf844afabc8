// How many CPUs cuttool may keep busy: those the process may run on (its
// affinity mask), no more than its cgroup's CPU quota allows (cgroup v2
// cpu.max, or v1 cpu.cfs_quota_us over cpu.cfs_period_us, in the process's
// own group and every group above it), as in a container.
#ifndef ZENDRY_CUTTOOL_CPU_COUNT_H
#define ZENDRY_CUTTOOL_CPU_COUNT_H

#include <string>

namespace cuttool {

// Whole CPUs a quota of `quota` microseconds every `period` gives, rounded
// up; 0 for no limit (a quota or period of 0 or below).
long CpusOfQuota(long long quota, long long period);

// The CPUs a cgroup v2 cpu.max text ("max 100000", "150000 100000") allows;
// 0 for no limit or text that cannot be read as one.
long CpusOfCpuMax(const std::string& text);

// The smallest CPU limit of the groups /proc/self/cgroup's text names, read
// under the cgroup file system mounted at fsRoot (v2 at fsRoot or
// fsRoot/unified, v1 at fsRoot/cpu or fsRoot/<its controller list>); 0 when
// no group limits the CPU.
long CgroupCpuLimit(const std::string& fsRoot, const std::string& selfCgroup);

// The number of workers that keep the usable CPUs busy: the CPUs of the
// affinity mask (the CPUs online when it cannot be read), lowered to the
// cgroup's limit; at least 1.
long UsableCpus();

}  // namespace cuttool

#endif  // ZENDRY_CUTTOOL_CPU_COUNT_H
