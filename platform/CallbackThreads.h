#pragma once

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

// The threads on which user callbacks of one object run at the moment: an
// object released from inside one of its own callbacks cannot take itself
// apart there (its threads cannot wait for themselves), so its release asks
// IsCallingThreadInside first. The object keeps them, not thread-local
// storage: a library with thread-local storage of its own (Kest is unloaded
// by the simulator) leaves a stale entry in every thread that touched it,
// which LeakSanitizer's exit check then reads.
//
// Threads: Scope on any thread that calls a user callback; the query from
// any. m_lock guards m_threads (one entry per callback running; nested
// callbacks on one thread count once each).
class CallbackThreads {
public:
    // Marks the calling thread as inside a callback for its lifetime.
    class Scope {
    public:
        explicit Scope(CallbackThreads& threads) : m_threads(threads) { m_threads.Enter(); }
        ~Scope() { m_threads.Leave(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        CallbackThreads& m_threads;
    };

    bool IsCallingThreadInside() const
    {
        std::lock_guard guard(m_lock);
        return std::find(m_threads.begin(), m_threads.end(), std::this_thread::get_id()) !=
               m_threads.end();
    }

private:
    void Enter()
    {
        std::lock_guard guard(m_lock);
        m_threads.push_back(std::this_thread::get_id());
    }
    void Leave()
    {
        std::lock_guard guard(m_lock);
        const auto at = std::find(m_threads.begin(), m_threads.end(), std::this_thread::get_id());
        if (at != m_threads.end())
            m_threads.erase(at);
    }

    mutable std::mutex m_lock;
    std::vector<std::thread::id> m_threads;
};

}  // namespace platform
