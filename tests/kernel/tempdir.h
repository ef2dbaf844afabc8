// A fixture that runs each test in a fresh temporary directory and leaves
// the kernel clean afterwards.
#ifndef ZENDRY_TESTS_KERNEL_TEMPDIR_H
#define ZENDRY_TESTS_KERNEL_TEMPDIR_H

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "kernel/kernel.h"
#include "../support/scratchdir.h"

// Gives each test its own scratch directory, made in SetUp, with its path copied into dir_.
// TearDown resets the kernel first, while that directory still exists, and only then drops it.
class TempDirTest : public ::testing::Test {
  protected:
    void SetUp() override {
        scratch_.emplace("zkernel");
        dir_ = scratch_->path();
    }
    void TearDown() override {
        zplatform::ResetKernel();
        scratch_.reset();
    }
    static void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
        // An existing file is truncated. The stream closes on return, so the bytes can be read
        // back at once.
        std::ofstream out(p, std::ios::binary);
        out << bytes;
    }
    static std::string ReadFile(const std::filesystem::path& p) {
        // A missing file reads as an empty string.
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::filesystem::path dir_;

  private:
    std::optional<ztest::ScratchDir> scratch_;
};

#endif  // ZENDRY_TESTS_KERNEL_TEMPDIR_H
