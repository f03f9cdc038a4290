/*
 * Runs the process timer's single thread and counts its users. Start and Stop register serials in
 * the table and start or join the thread. AddTimer wakes the thread whenever it registers a new
 * deadline.
 */
#include "halvane/commonfunc/timer/CLoopTimer.h"

#include "platform/Thread.h"
#include "platform/TickCount.h"
#include "runtime/vAutoLock.h"

namespace {

constexpr int kFirstPassMs = 20;
constexpr int kPassMs = 100;

}  // namespace

CLoopTimer::~CLoopTimer()
{
    Shutdown();
}

uint64_t CLoopTimer::Start()
{
    vAutoLock guard(&m_userLock);
    // Pre-increment makes the first serial 1, so 0 is never handed out.
    const uint64_t serial = ++m_nLastSerial;
    m_timers.AddUser(serial);
    ++m_nUserCount;
    if (!m_thread.joinable() && !m_bShutdown) {
        // The last EndThread left this event set, so it is cleared first; otherwise a new thread
        // would leave at once.
        m_hExitTimer.Reset();
        // A thread that cannot start leaves deadlines unexpired; the next
        // first user tries again.
        platform::StartThread(m_thread, [this] { TimerThread(); });
    }
    return serial;
}

void CLoopTimer::Stop(uint64_t serial)
{
    vAutoLock guard(&m_userLock);
    if (!m_timers.RemoveUser(serial))
        return;
    if (--m_nUserCount <= 0)
        EndThread();
}

void CLoopTimer::AddTimer(uint64_t serial, uint32_t id, int timeoutMs,
                          platform::ManualResetEvent* event)
{
    TIMER_EVENT timer;
    timer.serial = serial;
    timer.id = id;
    timer.event = event;
    timer.due = platform::TickCount() + static_cast<uint32_t>(timeoutMs);
    // This wakes a thread blocked in its check wait with nothing registered. A refused deadline
    // wakes nothing.
    if (m_timers.Add(timer))
        m_hCheckTimer.Set();
}

bool CLoopTimer::RemoveTimer(uint64_t serial, uint32_t id)
{
    return m_timers.Remove(serial, id);
}

bool CLoopTimer::IsPending(uint64_t serial, uint32_t id) const
{
    return m_timers.IsPending(serial, id);
}

void CLoopTimer::Shutdown()
{
    vAutoLock guard(&m_userLock);
    m_bShutdown = true;
    EndThread();
}

bool CLoopTimer::IsRunning()
{
    vAutoLock guard(&m_userLock);
    return m_thread.joinable();
}

// Under m_userLock.
void CLoopTimer::EndThread()
{
    if (!m_thread.joinable())
        return;
    m_hExitTimer.Set();
    m_hCheckTimer.Set();  // wakes a thread asleep with nothing registered
    platform::JoinThread(m_thread);
}

void CLoopTimer::TimerThread()
{
    int exitWaitMs = kFirstPassMs;
    // The exit wait doubles as the pause between passes: 20 ms before the first pass, 100 ms after
    // it.
    while (!m_hExitTimer.Wait(exitWaitMs)) {
        exitWaitMs = kPassMs;
        m_hCheckTimer.Wait(-1);
        // The event is reset before expiring, so a Set from AddTimer during Expire is kept and
        // starts another pass.
        m_hCheckTimer.Reset();
        // While deadlines remain, the event is set again and the next pass follows after 100 ms.
        // Otherwise the thread blocks until AddTimer or EndThread sets it.
        if (m_timers.Expire(platform::TickCount()))
            m_hCheckTimer.Set();
    }
}

CLoopTimer& TheLoopTimer()
{
    static CLoopTimer* const timer = new CLoopTimer;
    // Destroyed at exit or unload, after every static object that used the
    // timer while it was built.
    static const struct ExitStop {
        ~ExitStop() { timer->Shutdown(); }
    } exitStop;
    return *timer;
}
