// The usable CPUs: the affinity mask, then the cgroup quotas above it.
#include "cpu_count.h"

#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace cuttool {
namespace {

// The first line of a file, or "" when it cannot be read.
std::string FirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// Takes one decimal number from the start of text. It must be followed by the end, a newline or a
// space, so "100000" and "-1" are read while "max" and "12us" are refused. After a false, *value
// may be unset or meaningless.
bool ReadNumber(const std::string& text, long long* value) {
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    *value = std::strtoll(text.c_str(), &end, 10);
    // errno catches a number too large for long long, which strtoll would otherwise return as the
    // nearest limit.
    return errno == 0 && end != text.c_str() && (*end == '\0' || *end == '\n' || *end == ' ');
}

// The lower of two limits, 0 standing for none.
long Lower(long a, long b) {
    if (a == 0)
        return b;
    if (b == 0)
        return a;
    return a < b ? a : b;
}

// The group's path and every path above it, up to the root "".
std::vector<std::string> GroupAndAncestors(std::string path) {
    std::vector<std::string> paths;
    // Trailing slashes go first, so the root "/" becomes "" and is listed once.
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    // "/a/b" gives "/a/b", "/a" and "", the group itself first. The root is pushed before the loop
    // ends, so the result is never empty.
    for (;;) {
        paths.push_back(path);
        if (path.empty())
            break;
        size_t slash = path.find_last_of('/');
        path = slash == std::string::npos ? "" : path.substr(0, slash);
    }
    return paths;
}

// The limit of one v2 group: cpu.max at the first mount that has the group.
long V2Limit(const std::string& fsRoot, const std::string& group) {
    // The first mount with a readable line decides, even when that line says "max" and the result
    // is 0.
    for (const char* mount : {"", "/unified"}) {
        std::string line = FirstLine(fsRoot + mount + group + "/cpu.max");
        if (!line.empty())
            return CpusOfCpuMax(line);
    }
    return 0;
}

// The limit of one v1 group of the hierarchy whose controllers are listed.
long V1Limit(const std::string& fsRoot, const std::string& controllers, const std::string& group) {
    for (const std::string& mount : {std::string("/cpu"), "/" + controllers}) {
        long long quota, period;
        // Quota and period must both come from the same mount; if either cannot be read, the next
        // mount is tried. A v1 quota of -1, meaning unlimited, becomes 0 in CpusOfQuota.
        if (ReadNumber(FirstLine(fsRoot + mount + group + "/cpu.cfs_quota_us"), &quota) &&
            ReadNumber(FirstLine(fsRoot + mount + group + "/cpu.cfs_period_us"), &period))
            return CpusOfQuota(quota, period);
    }
    return 0;
}

// Compares whole names between commas, so "cpu,cpuacct" matches but "cpuset" or "cpuacct" alone
// does not.
bool ListsCpu(const std::string& controllers) {
    std::stringstream list(controllers);
    std::string one;
    while (std::getline(list, one, ','))
        if (one == "cpu")
            return true;
    return false;
}

}  // namespace

long CpusOfQuota(long long quota, long long period) {
    if (quota <= 0 || period <= 0)
        return 0;
    // Rounds up: 150000 over 100000 is 249999 / 100000 = 2, and 50000 over 100000 is 1, so a real
    // quota never turns into 0, the value for no limit.
    long long cpus = (quota + period - 1) / period;
    // The cap of 1048576 keeps the cast in range where long has 32 bits.
    return cpus > 1L << 20 ? 1L << 20 : static_cast<long>(cpus);
}

long CpusOfCpuMax(const std::string& text) {
    std::stringstream in(text);
    std::string quota, period;
    if (!(in >> quota >> period) || quota == "max")
        return 0;
    long long q, p;
    if (!ReadNumber(quota, &q) || !ReadNumber(period, &p))
        return 0;
    return CpusOfQuota(q, p);
}

long CgroupCpuLimit(const std::string& fsRoot, const std::string& selfCgroup) {
    long limit = 0;
    std::stringstream lines(selfCgroup);
    std::string line;
    // Lines "ID:CONTROLLERS:PATH"; v2's is "0::PATH".
    while (std::getline(lines, line)) {
        // Only the first two colons split the line, so a path may hold colons itself.
        size_t first = line.find(':');
        size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos)
            continue;
        std::string controllers = line.substr(first + 1, second - first - 1);
        std::string path = line.substr(second + 1);
        // A path with "/.." is passed over, as joining it to fsRoot could lead outside the mount.
        if (path.empty() || path[0] != '/' || path.find("/..") != std::string::npos)
            continue;
        bool v2 = controllers.empty() && line.compare(0, first, "0") == 0;
        if (!v2 && !ListsCpu(controllers))
            continue;
        // A quota on a parent group also binds its children, hence the lowest of the chain: 4 CPUs
        // for the group and 2 for its parent give 2.
        for (const std::string& group : GroupAndAncestors(path))
            limit = Lower(limit, v2 ? V2Limit(fsRoot, group) : V1Limit(fsRoot, controllers, group));
    }
    return limit;
}

long UsableCpus() {
    long cpus = 0;
    cpu_set_t set;
    // The call fails when the kernel's mask is larger than cpu_set_t; cpus then stays 0 and the
    // online count is used.
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        cpus = CPU_COUNT(&set);
    if (cpus <= 0)
        cpus = sysconf(_SC_NPROCESSORS_ONLN);
    std::ifstream self("/proc/self/cgroup");
    std::stringstream text;
    // If the file cannot be opened the text stays empty, which CgroupCpuLimit answers with 0, no
    // limit.
    text << self.rdbuf();
    long limit = CgroupCpuLimit("/sys/fs/cgroup", text.str());
    if (limit > 0 && limit < cpus)
        cpus = limit;
    // Also turns the -1 of a failed sysconf into 1.
    return cpus > 1 ? cpus : 1;
}

}  // namespace cuttool
