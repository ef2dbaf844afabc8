// A scratch directory under /tmp, current while it lives.
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

#include "scratchdir.h"

namespace ztest {

ScratchDir::ScratchDir(const char* prefix) {
    std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
    // mkdtemp replaces the six X's in place, so pattern then holds the new directory's name.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    previous_ = std::filesystem::current_path().string();
    std::filesystem::current_path(path_);
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    // The old directory becomes current before the removal, and the error code keeps the
    // destructor from throwing.
    std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(path_, ec);
}

}  // namespace ztest
