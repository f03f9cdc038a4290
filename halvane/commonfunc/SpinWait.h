#pragma once

#include <chrono>
#include <thread>

// Polls `ready` for a short while, yielding the processor between polls,
// before the caller blocks. A thread that is still polling when its frame or
// reply comes needs no wake-up: on a busy link that saves a sleep and a
// wake-up per hand-over, which cost more than the rest of the exchange.
// Returns ready()'s last value. Any thread.
template <typename Ready>
bool SpinWait(Ready ready, std::chrono::microseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!ready()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// How long the dispatcher and a synchronous sender poll before they block.
constexpr std::chrono::microseconds kHandOverSpin{50};
