#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// One sender at a time, and a sender may give up waiting for its turn at a
// deadline. (A timed mutex would do, but its timed wait is invisible to
// ThreadSanitizer.) Any thread; m_lock guards m_bTaken.
class CSendTurn {
public:
    using Clock = std::chrono::steady_clock;

    // Waits for the turn; false when the deadline came first.
    bool Take(Clock::time_point deadline)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        if (!m_free.wait_until(guard, deadline, [this] { return !m_bTaken; }))
            return false;
        m_bTaken = true;
        return true;
    }
    void Take()
    {
        std::unique_lock<std::mutex> guard(m_lock);
        m_free.wait(guard, [this] { return !m_bTaken; });
        m_bTaken = true;
    }
    void Give()
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_bTaken = false;
        }
        m_free.notify_one();
    }

    // Holds a turn taken for the length of a scope.
    class Held {
    public:
        explicit Held(CSendTurn* turn) : m_turn(turn) {}
        ~Held()
        {
            if (m_turn != nullptr)
                m_turn->Give();
        }
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;

    private:
        CSendTurn* m_turn;
    };

private:
    std::mutex m_lock;
    std::condition_variable m_free;
    bool m_bTaken = false;
};
