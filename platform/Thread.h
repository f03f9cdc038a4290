#pragma once

#include <functional>
#include <thread>

namespace platform {

// Starts a thread into `thread` (which must not be joinable). Returns false,
// leaving `thread` empty, when the system cannot create one: callers turn
// that into their own error code instead of letting the exception escape.
bool StartThread(std::thread& thread, std::function<void()> body) noexcept;

// Joins `thread` when it runs and is not the calling thread. A thread that
// ends itself is detached instead, since it cannot join itself.
void JoinThread(std::thread& thread) noexcept;

}  // namespace platform
