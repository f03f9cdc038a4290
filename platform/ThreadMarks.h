#pragma once

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

// The threads that are inside some step of one object at the moment (its
// callbacks, its transport's reading). Kept by the object, not in
// thread-local storage: thread-local storage of a library loaded at run time
// leaves a stale entry in every thread that touched it once the library is
// unloaded, and the thread sanitizer's handling of it fails on threads made
// and ended at a high rate.
//
// Threads: any. m_lock guards m_threads (one entry per mark, so nested marks
// on one thread count each).
class ThreadMarks {
public:
    // Marks the calling thread for its lifetime.
    class Scope {
    public:
        explicit Scope(ThreadMarks& marks) : m_marks(marks) { m_marks.MarkCallingThread(); }
        ~Scope() { m_marks.UnmarkCallingThread(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ThreadMarks& m_marks;
    };

    void MarkCallingThread()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_threads.push_back(std::this_thread::get_id());
    }

    void UnmarkCallingThread()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const auto at = std::find(m_threads.begin(), m_threads.end(), std::this_thread::get_id());
        if (at != m_threads.end())
            m_threads.erase(at);
    }

    bool IsCallingThreadMarked() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return std::find(m_threads.begin(), m_threads.end(), std::this_thread::get_id()) !=
               m_threads.end();
    }

    bool IsEmpty() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_threads.empty();
    }

private:
    mutable std::mutex m_lock;
    std::vector<std::thread::id> m_threads;
};

}  // namespace platform
