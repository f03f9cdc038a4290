#pragma once

#include <cstddef>
#include <cstdint>

#include "common/CommonExports.h"

// Blocks of the Common library: capacity + 4 zero bytes, freed by Common
// whichever library ends up holding them. Users link Common.
struct CommonBlock {
    static constexpr size_t kZeroTail = 4;

    static char* Allocate(size_t capacity)
    {
        return static_cast<char*>(common_malloc(static_cast<int64_t>(capacity)));
    }
    static void Free(char* block) noexcept { common_free(block); }
};
