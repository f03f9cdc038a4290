#pragma once

#include <condition_variable>
#include <initializer_list>
#include <mutex>
#include <vector>

namespace platform {

// A manual-reset event: once set it stays set, waking every waiter, until
// Reset. Any thread may call any operation.
//
// Lifetime rule: a waiter woken by Set may destroy the event at once. Set
// therefore does all its work under m_mutex, and a waiter leaves through
// that same mutex, so the setter never touches the event after the waiter
// could have destroyed it.
class ManualResetEvent {
public:
    explicit ManualResetEvent(bool initiallySet = false) : m_set(initiallySet) {}
    ManualResetEvent(const ManualResetEvent&) = delete;
    ManualResetEvent& operator=(const ManualResetEvent&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;

    // Waits until the event is set; timeoutMs < 0 waits without limit.
    // Returns true when the event was set, false on time-out.
    bool Wait(int timeoutMs);

    // Waits until one of the events is set. Returns the index of the first
    // set event in the list, or -1 on time-out (timeoutMs < 0: no limit).
    static int WaitAny(std::initializer_list<ManualResetEvent*> events, int timeoutMs);
    static int WaitAny(const std::vector<ManualResetEvent*>& events, int timeoutMs);

private:
    struct Waiter {
        std::mutex mutex;
        std::condition_variable cv;
        bool signalled = false;
        const ManualResetEvent* by = nullptr;  // the first event that woke us
    };
    void Attach(Waiter* waiter);
    void Detach(Waiter* waiter);

    mutable std::mutex m_mutex;       // guards m_set and m_waiters
    bool m_set;
    std::vector<Waiter*> m_waiters;
};

}  // namespace platform
