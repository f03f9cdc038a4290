#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <new>

// A block policy that shows what the buffer does with its blocks: the
// capacity of each allocation, the blocks alive, an allocation that fails on
// demand, and freed blocks overwritten so a read after free shows as garbage
// even without a sanitizer.
struct RecordingBlock {
    static constexpr size_t kZeroTail = 4;

    struct State {
        std::map<char*, size_t> live;
        size_t lastCapacity = 0;
        int allocations = 0;
        bool failNext = false;
    };
    static State& state()
    {
        static State s;
        return s;
    }
    static void Reset() { state() = State{}; }

    static char* Allocate(size_t capacity)
    {
        State& s = state();
        if (s.failNext) {
            s.failNext = false;
            throw std::bad_alloc();
        }
        char* block = static_cast<char*>(std::calloc(capacity + kZeroTail, 1));
        if (block == nullptr)
            throw std::bad_alloc();
        s.live[block] = capacity + kZeroTail;
        s.lastCapacity = capacity;
        ++s.allocations;
        return block;
    }

    static void Free(char* block) noexcept
    {
        if (block == nullptr)
            return;
        State& s = state();
        auto it = s.live.find(block);
        if (it == s.live.end()) {
            ADD_FAILURE() << "freed a block that is not alive";
            return;
        }
        std::memset(block, 0xDD, it->second);
        s.live.erase(it);
        std::free(block);
    }

    static size_t BlockSize(const char* block)
    {
        auto it = state().live.find(const_cast<char*>(block));
        return it == state().live.end() ? 0 : it->second;
    }
};
