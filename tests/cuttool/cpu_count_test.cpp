// The number of workers cuttool starts: the affinity mask, and the cgroup
// CPU quotas read from a file system laid out as v2, v1 or both.
#include <gtest/gtest.h>
#include <sched.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "cpu_count.h"
#include "scratchdir.h"

namespace {

namespace fs = std::filesystem;
using cuttool::CgroupCpuLimit;
using cuttool::CpusOfCpuMax;
using cuttool::CpusOfQuota;

void Put(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << text;
}

TEST(CpuCountTest, QuotasRoundUpToWholeCpus) {
    const struct {
        long long quota, period;
        long cpus;
    } cases[] = {
        {100000, 100000, 1}, {150000, 100000, 2}, {50000, 100000, 1}, {400000, 100000, 4},
        {-1, 100000, 0},     {0, 100000, 0},      {100000, 0, 0},     {100000, -5, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CpusOfQuota(c.quota, c.period), c.cpus) << c.quota << "/" << c.period;
}

TEST(CpuCountTest, CpuMaxTextIsReadOrGivesNoLimit) {
    const struct {
        const char* text;
        long cpus;
    } cases[] = {
        {"max 100000", 0}, {"150000 100000", 2}, {"250000 100000\n", 3}, {"max", 0},
        {"", 0},           {"100000", 0},        {"12x 100000", 0},      {"-5 100000", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CpusOfCpuMax(c.text), c.cpus) << c.text;
}

TEST(CpuCountTest, TheLowestLimitOfTheGroupAndItsAncestorsHolds) {
    ztest::ScratchDir dir("cpucount");
    const std::string root = dir.path();
    // v2: the group itself unlimited, its parent limited to 3 CPUs.
    Put(root + "/v2/a/b/cpu.max", "max 100000\n");
    Put(root + "/v2/a/cpu.max", "300000 100000\n");
    // v2 beside v1, under unified.
    Put(root + "/hybrid/unified/box/cpu.max", "200000 100000\n");
    // v1 with the joined controller list as its directory.
    Put(root + "/v1/cpu,cpuacct/job/cpu.cfs_quota_us", "250000\n");
    Put(root + "/v1/cpu,cpuacct/job/cpu.cfs_period_us", "100000\n");
    Put(root + "/v1/cpu,cpuacct/free/cpu.cfs_quota_us", "-1\n");
    Put(root + "/v1/cpu,cpuacct/free/cpu.cfs_period_us", "100000\n");
    // v1 under cpu/, and a v2 group with a tighter limit.
    Put(root + "/both/cpu/job/cpu.cfs_quota_us", "800000\n");
    Put(root + "/both/cpu/job/cpu.cfs_period_us", "100000\n");
    Put(root + "/both/unified/job/cpu.max", "100000 100000\n");
    const struct {
        const char* fs;
        const char* self;
        long cpus;
    } cases[] = {
        {"/v2", "0::/a/b\n", 3},
        {"/v2", "0::/a/b/\n", 3},
        {"/v2", "0::/elsewhere\n", 0},
        {"/hybrid", "1:cpu:/\n0::/box\n", 2},
        {"/v1", "3:memory:/job\n2:cpu,cpuacct:/job\n", 3},
        {"/v1", "2:cpu,cpuacct:/free\n", 0},
        {"/v1", "2:cpuacct:/job\n", 0},  // not the cpu controller
        {"/both", "4:cpu:/job\n0::/job\n", 1},
        {"/both", "4:cpu:/job\n", 8},
        {"/v2", "0::a/b\n", 0},                   // not a path
        {"/v2", "0::/a/b/../../../../etc\n", 0},  // never outside the mount
        {"/v2", "garbage\n\n::\n", 0},
        {"/missing", "0::/\n1:cpu:/\n", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CgroupCpuLimit(root + c.fs, c.self), c.cpus) << c.fs << " " << c.self;
}

TEST(CpuCountTest, TheAffinityMaskBoundsTheWorkers) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    long allowed = CPU_COUNT(&all);
    long cpus = cuttool::UsableCpus();
    EXPECT_GE(cpus, 1);
    EXPECT_LE(cpus, allowed);

    int first = 0;
    while (!CPU_ISSET(first, &all))
        first++;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(cuttool::UsableCpus(), 1);
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
}

}  // namespace
