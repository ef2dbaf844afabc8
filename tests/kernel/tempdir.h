// A fixture that runs each test in a fresh temporary directory and leaves
// the kernel clean afterwards.
#ifndef ZENDRY_TESTS_KERNEL_TEMPDIR_H
#define ZENDRY_TESTS_KERNEL_TEMPDIR_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "kernel/kernel.h"

class TempDirTest : public ::testing::Test {
  protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "zkernelXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = std::filesystem::canonical(pattern);
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        zplatform::ResetKernel();
        std::filesystem::current_path(previous_);
        std::error_code ec;
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(dir_, ec);
    }
    static void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
        std::ofstream out(p, std::ios::binary);
        out << bytes;
    }
    static std::string ReadFile(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::filesystem::path dir_;

  private:
    std::filesystem::path previous_;
};

#endif  // ZENDRY_TESTS_KERNEL_TEMPDIR_H
