// The CUT readers' body on generated files with hostile headers and byte
// counts, truncated and random records.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "fuzz.h"

namespace {

// Appends the word low byte first: 2561, which is 0x0A01, becomes 01 0A.
void PutWord(std::vector<uint8_t>& b, uint16_t w) {
    b.push_back(static_cast<uint8_t>(w & 0xFF));
    b.push_back(static_cast<uint8_t>(w >> 8));
}

TEST(CutReadersFuzz, GeneratedFilesStayInBounds) {
    // The fixed seed makes a failing trial come up again on the next run with the same standard
    // library.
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
            // Drawn apart from the count, so a record may hold fewer bytes than it claims: count
            // 2560 with present 100 writes 100 bytes, and the next record's count then lies where
            // data is due. A count of 0xFFFF always falls short.
            int present = std::uniform_int_distribution<int>(0, 3000)(rng);
            for (int i = 0; i < count && i < present; i++)
                file.push_back(static_cast<uint8_t>(
                    pick({0x00, 0x80, 0x81, 0xFF, 0x7F, 0x01, static_cast<int>(rng() & 0xFF)})));
        }
        // Each third file is cut at a random length, possibly to nothing or inside the three
        // header words.
        if (trial % 3 == 0)
            file.resize(std::uniform_int_distribution<size_t>(0, file.size())(rng));
        EXPECT_EQ(FuzzCutFile(file.data(), file.size()), 0);
    }
}

}  // namespace
