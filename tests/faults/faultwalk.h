// Walking the failures of one operation: a clean run counts the calls it
// makes of each service that can be made to fail; then, for every such
// call in turn, the operation runs again from the same start with that one
// call failing, and the caller checks what it left behind.
#ifndef ZENDRY_TESTS_FAULTS_FAULTWALK_H
#define ZENDRY_TESTS_FAULTS_FAULTWALK_H

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cutfiles.h"
#include "kernel/testhooks.h"

namespace faultwalk {

using zplatform::testing::FaultPoint;
using Counts = std::array<long, zplatform::testing::kFaultPointCount>;

// The kernel's services, and the window and drawing services, that a test
// can make fail.
extern const std::vector<FaultPoint> kKernelPoints;
extern const std::vector<FaultPoint> kUserPoints;

struct Operation {
    std::string name;
    // Puts everything back where the operation starts (files, state).
    std::function<void()> prepare;
    // Runs the operation once.
    std::function<void()> run;
    // Checks what a clean run left (point is nullptr) or what a run whose
    // nth call of *point failed left.
    std::function<void(const FaultPoint* point, long n)> check;
};

// Runs the clean run and then one run for every call of every point in
// points, each failing that call; checks each. Returns the clean run's
// calls of each point, and prints them as the walk's coverage.
Counts Walk(const Operation& op, const std::vector<FaultPoint>& points);

// What a folder holds, from the shared test helpers.
using ztest::Describe;
using ztest::Files;
using ztest::Snapshot;

}  // namespace faultwalk

#endif  // ZENDRY_TESTS_FAULTS_FAULTWALK_H
