// Every fuzz target's body of this program's group on its committed inputs,
// in every build: the seed corpus and the input of each past finding.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadInput(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class FuzzReplay : public ::testing::TestWithParam<const char*> {};

TEST_P(FuzzReplay, CorpusAndFindingsPass) {
    const zfuzz::Target* target = zfuzz::FindTarget(GetParam());
    ASSERT_NE(target, nullptr);
    size_t seeds = 0;
    for (const char* folder : {"corpus", "regressions"}) {
        fs::path dir = fs::path(FUZZ_INPUTS_DIR) / folder / GetParam();
        if (!fs::is_directory(dir))
            continue;
        for (const auto& entry : fs::directory_iterator(dir)) {
            if (!entry.is_regular_file())
                continue;
            SCOPED_TRACE(entry.path().string());
            std::vector<uint8_t> input = ReadInput(entry.path());
            EXPECT_EQ(target->body(input.data(), input.size()), 0);
            if (std::string(folder) == "corpus")
                seeds++;
        }
    }
    // Every target has a seed corpus to start its campaigns from.
    EXPECT_GT(seeds, 0u);
}

std::vector<const char*> TargetNames() {
    std::vector<const char*> names;
    for (const zfuzz::Target* t = zfuzz::kTargets; t->name != nullptr; ++t)
        names.push_back(t->name);
    return names;
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(TargetNames()),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

}  // namespace
