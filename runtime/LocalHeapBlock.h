#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

// Blocks of the heap of the library that builds this in: capacity + 5 zero
// bytes. For buffers that never leave that library.
struct LocalHeapBlock {
    static constexpr size_t kZeroTail = 5;

    static char* Allocate(size_t capacity)
    {
        void* block = std::calloc(capacity + kZeroTail, 1);
        if (block == nullptr)
            throw std::bad_alloc();
        return static_cast<char*>(block);
    }
    static void Free(char* block) noexcept { std::free(block); }
};
