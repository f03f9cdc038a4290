/*
 * Counts sends in flight and marks threads running callbacks under one mutex; Pass objects enter
 * and leave around each, and Release closes the gate, then releases at once or, when called from
 * inside a callback, hands the release to a thread of its own.
 */
#include "platform/ReleaseGate.h"

#include <string>
#include <utility>

#include "platform/DebugOutput.h"
#include "platform/ReleaseElsewhere.h"

namespace platform {

// A refused Enter leaves m_gate null, so the destructor never leaves what it did not enter.
ReleaseGate::Pass::Pass(ReleaseGate& gate, Kind kind)
    : m_gate(gate.Enter(kind) ? &gate : nullptr), m_kind(kind)
{
}

ReleaseGate::Pass::~Pass()
{
    if (m_gate != nullptr)
        m_gate->Leave(m_kind);
}

bool ReleaseGate::Enter(Kind kind)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (kind == Kind::Send) {
        if (m_bClosedToSends)
            return false;
        ++m_nSends;
        return true;
    }
    if (m_bClosedToCallbacks)
        return false;
    m_callbackThreads.MarkCallingThread();
    return true;
}

void ReleaseGate::Leave(Kind kind)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (kind == Kind::Send) {
        --m_nSends;
    } else {
        m_callbackThreads.UnmarkCallingThread();
    }
    // Every leave wakes all waiters; each WaitSends or WaitCallbacks rechecks its own condition.
    m_left.notify_all();
}

void ReleaseGate::CloseToSends()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_bClosedToSends = true;
}

void ReleaseGate::CloseToCallbacks()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_bClosedToCallbacks = true;
}

bool ReleaseGate::IsClosedToSends() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_bClosedToSends;
}

bool ReleaseGate::IsCallingThreadInCallback() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_callbackThreads.IsCallingThreadMarked();
}

void ReleaseGate::WaitSends()
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_left.wait(lock, [this] { return m_nSends == 0; });
}

void ReleaseGate::WaitCallbacks()
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_left.wait(lock, [this] { return m_callbackThreads.IsEmpty(); });
}

void ReleaseGate::Release(std::function<void()> releaseNow, std::string_view library)
{
    bool inside = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // A second Release, from any thread, does nothing, so releaseNow runs at most once.
        if (m_bReleaseBegun)
            return;
        m_bReleaseBegun = true;
        m_bClosedToSends = true;
        inside = m_callbackThreads.IsCallingThreadMarked();
        // In the same step as the check: a callback on another thread either
        // passed before and is waited for, or never begins.
        if (inside)
            m_bClosedToCallbacks = true;
    }
    if (!inside) {
        releaseNow();
        return;
    }
    // From inside a callback the release would wait for this very thread, so it runs on a thread
    // of its own; should none start, the gate stays closed and nothing is released.
    if (!ReleaseElsewhere(std::move(releaseNow)))
        DebugOutput(std::string(library) +
                    ": no thread to release an object from inside its callback; its callbacks "
                    "and sends stay stopped");
}

}  // namespace platform
