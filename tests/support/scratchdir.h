// A scratch directory that is current while it lives; it needs nothing but
// the standard library and is all in this header (target ztestscratch), so
// unit tests without the platform use it too.
#ifndef ZENDRY_TESTS_SUPPORT_SCRATCHDIR_H
#define ZENDRY_TESTS_SUPPORT_SCRATCHDIR_H

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace ztest {

// Makes a fresh directory under the temporary directory (TMPDIR or /tmp)
// and makes it current; path() is its canonical name. The destructor goes
// back and removes it with everything in it.
class ScratchDir {
  public:
    explicit ScratchDir(const char* prefix = "ztest");
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    std::string previous_;
};

inline ScratchDir::ScratchDir(const char* prefix) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path_ = std::filesystem::canonical(pattern).string();
    previous_ = std::filesystem::current_path().string();
    std::filesystem::current_path(path_);
}

inline ScratchDir::~ScratchDir() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::current_path(previous_, ec);
    // A test may have taken the owner's rights away; give them back so that
    // everything can be removed.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

}  // namespace ztest

#endif  // ZENDRY_TESTS_SUPPORT_SCRATCHDIR_H
