#pragma once

#include <cstdint>
#include <thread>

#include "halvane/commonfunc/timer/CTimerTable.h"
#include "platform/Event.h"
#include "runtime/vCritical.h"

// The engine library's timer for the whole process (see TheLoopTimer). Engine
// objects are its users: the first user starts the timer thread, the last one
// stops it, a later first user starts it again. Each user gets a serial of
// its own that keys its deadlines, so two engine objects that draw the same
// system bytes, or an engine object built after another was released, never
// share or steal a deadline. The thread makes a pass every 100 ms while
// deadlines are registered and sleeps otherwise; a pass only sets events.
//
// Threads: Start and Stop come from the threads that build and destroy engine
// objects, AddTimer, RemoveTimer and IsPending from senders and receivers,
// TimerThread is the timer's own. m_userLock guards m_nUserCount,
// m_nLastSerial, m_bShutdown and m_thread; the table guards itself. Stop
// holds m_userLock while the thread ends; the thread never takes it.
class CLoopTimer {
public:
    CLoopTimer() = default;
    CLoopTimer(const CLoopTimer&) = delete;
    CLoopTimer& operator=(const CLoopTimer&) = delete;
    // Stops a thread still running (Shutdown).
    ~CLoopTimer();

    // Counts one user and returns its serial: never 0, never handed out twice.
    // The first user starts the thread.
    uint64_t Start();
    // Uncounts that user and forgets its deadlines; the last user stops the
    // thread and returns once it has ended. An unknown serial does nothing.
    void Stop(uint64_t serial);

    // Registers a deadline timeoutMs (taken as unsigned 32-bit) from now;
    // ignored when the serial is no user or (serial, id) is already pending.
    // The event, when not null, must stay alive until RemoveTimer of the same
    // key returned (true or false).
    void AddTimer(uint64_t serial, uint32_t id, int timeoutMs, platform::ManualResetEvent* event);
    // True when the deadline was still pending, false when it never was, has
    // expired or was removed already.
    bool RemoveTimer(uint64_t serial, uint32_t id);
    bool IsPending(uint64_t serial, uint32_t id) const;

    // Ends the thread for good, as the process exits: later users still
    // register deadlines, but none expires any more.
    void Shutdown();

    bool IsRunning();

private:
    void TimerThread();
    void EndThread();

    platform::ManualResetEvent m_hExitTimer;
    platform::ManualResetEvent m_hCheckTimer{true};
    vCritical m_userLock;
    CTimerTable m_timers;
    int m_nUserCount = 0;
    uint64_t m_nLastSerial = 0;
    bool m_bShutdown = false;
    std::thread m_thread;
};

// The process-wide instance. It is never destroyed, so threads of engine
// objects never released may still use it while the process exits; its
// thread is ended when the process exits or the library is unloaded.
CLoopTimer& TheLoopTimer();
