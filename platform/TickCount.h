#pragma once

#include <chrono>
#include <cstdint>

namespace platform {

// Milliseconds on a clock that never jumps back.
inline uint64_t TickCount()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace platform
