#include "platform/Event.h"

#include <algorithm>
#include <chrono>

namespace platform {

void ManualResetEvent::Set()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_set = true;
    for (Waiter* waiter : m_waiters) {
        std::lock_guard<std::mutex> waiterLock(waiter->mutex);
        if (!waiter->signalled)
            waiter->by = this;
        waiter->signalled = true;
        waiter->cv.notify_one();
    }
}

void ManualResetEvent::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_set = false;
}

bool ManualResetEvent::IsSet() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_set;
}

bool ManualResetEvent::Wait(int timeoutMs)
{
    return WaitAny({this}, timeoutMs) == 0;
}

void ManualResetEvent::Attach(Waiter* waiter)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_waiters.push_back(waiter);
    if (m_set) {
        std::lock_guard<std::mutex> waiterLock(waiter->mutex);
        if (!waiter->signalled)
            waiter->by = this;
        waiter->signalled = true;
    }
}

void ManualResetEvent::Detach(Waiter* waiter)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_waiters.erase(std::remove(m_waiters.begin(), m_waiters.end(), waiter), m_waiters.end());
}

int ManualResetEvent::WaitAny(std::initializer_list<ManualResetEvent*> events, int timeoutMs)
{
    return WaitAny(std::vector<ManualResetEvent*>(events), timeoutMs);
}

int ManualResetEvent::WaitAny(const std::vector<ManualResetEvent*>& events, int timeoutMs)
{
    Waiter waiter;
    for (ManualResetEvent* event : events)
        event->Attach(&waiter);

    {
        std::unique_lock<std::mutex> lock(waiter.mutex);
        if (timeoutMs < 0) {
            waiter.cv.wait(lock, [&] { return waiter.signalled; });
        } else {
            waiter.cv.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                               [&] { return waiter.signalled; });
        }
    }

    // Detaching takes each event's mutex, so a setter still inside Set has
    // finished with the event before we may let the caller destroy it.
    // The lowest set index wins, as with a wait on several kernel objects;
    // an event that woke us and was reset meanwhile still counts.
    for (ManualResetEvent* event : events)
        event->Detach(&waiter);
    int woken = -1;
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i]->IsSet())
            return static_cast<int>(i);
        if (events[i] == waiter.by && woken < 0)
            woken = static_cast<int>(i);
    }
    return woken;
}

}  // namespace platform
