/*
 * Wraps starting and joining a thread so neither throws: a start failure becomes false, and a
 * thread that joins itself is detached instead.
 */
#include "platform/Thread.h"

#include <system_error>

namespace platform {

bool StartThread(std::thread& thread, std::function<void()> body) noexcept
{
    try {
        thread = std::thread(std::move(body));
        return true;
    } catch (...) {
        return false;
    }
}

void JoinThread(std::thread& thread) noexcept
{
    if (!thread.joinable())
        return;
    try {
        // Joining the calling thread would throw resource_deadlock_would_occur, so the thread is
        // left to end on its own.
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();
        else
            thread.join();
    } catch (const std::system_error&) {
    }
}

}  // namespace platform
