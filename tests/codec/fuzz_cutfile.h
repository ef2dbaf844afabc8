// The fuzz target's body, shared by the libFuzzer entry point and the unit
// test that replays generated inputs through it.
#ifndef ZENDRY_TESTS_CODEC_FUZZ_CUTFILE_H
#define ZENDRY_TESTS_CODEC_FUZZ_CUTFILE_H

#include <cstddef>
#include <cstdint>

int FuzzCutFile(const uint8_t* data, size_t size);

#endif
