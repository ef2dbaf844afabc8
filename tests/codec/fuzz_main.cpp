// libFuzzer entry point for the CUT readers.
#include "fuzz_cutfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzCutFile(data, size);
}
