/*
 * Hands out 16-bit numbers from one process-wide array that records, for each number, whether it
 * is taken and by which kind. The search resumes after the last number tried, so a freed one is
 * looked at again only after the rest.
 */
#include "handles.h"

#include <array>

namespace zplatform {
namespace {

struct HandleSpace {
    std::array<uint8_t, 65536> kind{};  // 0: free; else kind + 1
    uint16_t next = 1;                  // where the search for a free number starts
};

HandleSpace& Space() {
    static HandleSpace space;
    return space;
}

}  // namespace

uint16_t AllocateHandle(HandleKind kind) {
    HandleSpace& s = Space();
    for (uint32_t tries = 0; tries < 65535; ++tries) {
        uint16_t h = s.next;
        // Wraps from 65535 to 1, so 0 is never drawn and can stand for failure.
        s.next = static_cast<uint16_t>(s.next == 65535 ? 1 : s.next + 1);
        if (s.kind[h] == 0) {
            s.kind[h] = static_cast<uint8_t>(static_cast<uint8_t>(kind) + 1);
            return h;
        }
    }
    return 0;
}

void ReleaseHandle(uint16_t handle) {
    if (handle != 0)
        Space().kind[handle] = 0;
}

bool HandleKindOf(uint16_t handle, HandleKind* kind) {
    if (handle == 0)
        return false;
    uint8_t k = Space().kind[handle];
    if (k == 0)
        return false;
    if (kind)
        *kind = static_cast<HandleKind>(k - 1);
    return true;
}

}  // namespace zplatform
