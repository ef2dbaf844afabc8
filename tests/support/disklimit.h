// A disk that fills up at a chosen size, for the tests of what a full disk
// does. All in this header (target ztestscratch), so the kernel's tests use
// it without the rest of the test support.
#ifndef ZENDRY_TESTS_SUPPORT_DISKLIMIT_H
#define ZENDRY_TESTS_SUPPORT_DISKLIMIT_H

#include <signal.h>
#include <sys/resource.h>

namespace ztest {

// While it lives, no file of this process can grow beyond `bytes`: a write
// that would cross the limit is cut short there, as on a full disk.
class DiskLimit {
  public:
    explicit DiskLimit(long bytes) {
        struct rlimit lim;
        getrlimit(RLIMIT_FSIZE, &lim);
        previousSoft_ = lim.rlim_cur;
        previousHandler_ = signal(SIGXFSZ, SIG_IGN);
        lim.rlim_cur = static_cast<rlim_t>(bytes);
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~DiskLimit() {
        struct rlimit lim;
        getrlimit(RLIMIT_FSIZE, &lim);
        lim.rlim_cur = previousSoft_;
        setrlimit(RLIMIT_FSIZE, &lim);
        signal(SIGXFSZ, previousHandler_);
    }
    DiskLimit(const DiskLimit&) = delete;
    DiskLimit& operator=(const DiskLimit&) = delete;

  private:
    rlim_t previousSoft_;
    void (*previousHandler_)(int);
};

}  // namespace ztest

#endif  // ZENDRY_TESTS_SUPPORT_DISKLIMIT_H
