// A user without privileges for the tests of what a user is refused: a
// folder without write permission, another user's file in a sticky
// folder. All in this header (target ztestscratch).
#ifndef ZENDRY_TESTS_SUPPORT_ASUSER_H
#define ZENDRY_TESTS_SUPPORT_ASUSER_H

#include <unistd.h>

namespace ztest {

// While it lives, the process (every thread of it) works on files as the
// user and group "nobody" (65534), real and effective ids alike, so that
// a test run as root meets the checks a user meets; root stays the saved
// id and comes back at the end. When the process is not root it changes
// nothing: its own user meets those checks already. Files a test prepares
// as root must be reachable by that user (folders searchable).
class AsUnprivilegedUser {
  public:
    static constexpr uid_t kNobody = 65534;

    AsUnprivilegedUser() {
        if (geteuid() != 0)
            return;
        changed_ = setresgid(kNobody, kNobody, 0) == 0 && setresuid(kNobody, kNobody, 0) == 0;
    }
    ~AsUnprivilegedUser() {
        if (changed_ && setresuid(0, 0, 0) == 0)
            setresgid(0, 0, 0);
    }
    AsUnprivilegedUser(const AsUnprivilegedUser&) = delete;
    AsUnprivilegedUser& operator=(const AsUnprivilegedUser&) = delete;

    // Whether the ids were changed (the process was root).
    bool changed() const { return changed_; }

  private:
    bool changed_ = false;
};

}  // namespace ztest

#endif  // ZENDRY_TESTS_SUPPORT_ASUSER_H
