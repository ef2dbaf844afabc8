// The libFuzzer entry point of one target, named by ZFUZZ_TARGET.
#include "fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const zfuzz::Target* target = zfuzz::FindTarget(ZFUZZ_TARGET);
    zfuzz::Check(target != nullptr);
    return target->body(data, size);
}
