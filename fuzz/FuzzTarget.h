#pragma once

// The entry point of a fuzz target. libFuzzer calls it in the fuzzing build;
// FuzzDriver.cpp calls it in the ordinary builds, so every target also runs
// as a plain test.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// A broken invariant is a finding like a crash: say which, then abort so
// that libFuzzer keeps the input and the driver's test fails.
#define FUZZ_CHECK(condition, what)                                                  \
    do {                                                                             \
        if (!(condition)) {                                                          \
            std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, \
                         what);                                                      \
            std::abort();                                                            \
        }                                                                            \
    } while (0)
