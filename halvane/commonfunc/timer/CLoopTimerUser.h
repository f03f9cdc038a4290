#pragma once

#include <cstdint>

#include "halvane/commonfunc/timer/CLoopTimer.h"

// An engine object's membership of the process timer: counts it as a user
// for its lifetime and keys its deadlines by its own serial. Any thread may
// call the deadline operations.
class CLoopTimerUser {
public:
    explicit CLoopTimerUser(CLoopTimer& timer = TheLoopTimer())
        : m_timer(timer), m_nSerial(timer.Start())
    {
    }
    ~CLoopTimerUser() { m_timer.Stop(m_nSerial); }
    CLoopTimerUser(const CLoopTimerUser&) = delete;
    CLoopTimerUser& operator=(const CLoopTimerUser&) = delete;

    uint64_t Serial() const { return m_nSerial; }

    void AddTimer(uint32_t id, int timeoutMs, platform::ManualResetEvent* event)
    {
        m_timer.AddTimer(m_nSerial, id, timeoutMs, event);
    }
    bool RemoveTimer(uint32_t id) { return m_timer.RemoveTimer(m_nSerial, id); }
    bool IsPending(uint32_t id) const { return m_timer.IsPending(m_nSerial, id); }

private:
    CLoopTimer& m_timer;
    const uint64_t m_nSerial;
};
