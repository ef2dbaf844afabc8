// Every fuzz target's body on its committed inputs, in every build: the
// seed corpus and the input of each past finding. Then the CUT readers'
// body on generated files with hostile headers and byte counts, truncated
// and random records.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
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

void PutWord(std::vector<uint8_t>& b, uint16_t w) {
    b.push_back(static_cast<uint8_t>(w & 0xFF));
    b.push_back(static_cast<uint8_t>(w >> 8));
}

TEST(CutReadersFuzz, GeneratedFilesStayInBounds) {
    std::mt19937 rng(1988);
    auto pick = [&rng](std::initializer_list<int> values) {
        std::vector<int> v(values);
        return v[std::uniform_int_distribution<size_t>(0, v.size() - 1)(rng)];
    };
    for (int trial = 0; trial < 400; trial++) {
        std::vector<uint8_t> file;
        PutWord(file, static_cast<uint16_t>(pick({0, 1, 5, 2560, 2561, 32767, 0x8000, 0xFFFF})));
        PutWord(file, static_cast<uint16_t>(pick({0, 1, 3, 20, 0x7FFF, 0x8000, 0xFFFF})));
        PutWord(file, static_cast<uint16_t>(rng()));
        int rows = std::uniform_int_distribution<int>(0, 12)(rng);
        for (int r = 0; r < rows; r++) {
            int count = pick({0, 1, 2, 3, 127, 2559, 2560, 2561, 0xFFFF,
                              std::uniform_int_distribution<int>(0, 3000)(rng)});
            PutWord(file, static_cast<uint16_t>(count));
            int present = std::uniform_int_distribution<int>(0, 3000)(rng);
            for (int i = 0; i < count && i < present; i++)
                file.push_back(static_cast<uint8_t>(
                    pick({0x00, 0x80, 0x81, 0xFF, 0x7F, 0x01, static_cast<int>(rng() & 0xFF)})));
        }
        if (trial % 3 == 0)
            file.resize(std::uniform_int_distribution<size_t>(0, file.size())(rng));
        EXPECT_EQ(FuzzCutFile(file.data(), file.size()), 0);
    }
}

}  // namespace
