// A scratch directory that is current while it lives; it needs nothing but
// the standard library, so unit tests without the platform use it too.
#ifndef ZENDRY_TESTS_SUPPORT_SCRATCHDIR_H
#define ZENDRY_TESTS_SUPPORT_SCRATCHDIR_H

#include <string>

namespace ztest {

// Makes a fresh directory and makes it current; the destructor goes back
// and removes it with everything in it.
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

}  // namespace ztest

#endif  // ZENDRY_TESTS_SUPPORT_SCRATCHDIR_H
