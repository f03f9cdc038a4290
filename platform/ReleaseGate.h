#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string_view>

#include "platform/ThreadMarks.h"

namespace platform {

// The gate through which the user callbacks and the sends of one object
// pass, and which the object's release closes. Passing is one step with the
// check that the gate is still open to that kind, so nothing begins once it
// is closed, and the release can wait for all that passed before. The
// engine, Kest and Quenlet objects each keep one.
//
// Release is the rule the three share: its first call closes the gate to
// sends (each then fails at once); called from inside one of the object's
// own callbacks it closes it to callbacks in the same step and hands the
// release to a thread of its own (ReleaseElsewhere), since the object's
// threads cannot wait for themselves; otherwise it releases at once. Later
// calls return at once.
//
// Threads: any. m_lock guards every member and is never held while a
// callback, a send or a release runs; m_left is notified under it, so that
// a waiter that goes on to destroy the gate finds it let go.
class ReleaseGate {
public:
    enum class Kind { Callback, Send };

    // One callback or send in progress, for its lifetime; false, with
    // nothing counted, when the gate was closed to its kind.
    class Pass {
    public:
        Pass(ReleaseGate& gate, Kind kind);
        ~Pass();
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        explicit operator bool() const { return m_gate != nullptr; }

    private:
        ReleaseGate* m_gate;
        const Kind m_kind;
    };

    ReleaseGate() = default;
    ReleaseGate(const ReleaseGate&) = delete;
    ReleaseGate& operator=(const ReleaseGate&) = delete;

    // From now on no pass of that kind is given; those given go on.
    void CloseToSends();
    void CloseToCallbacks();
    bool IsClosedToSends() const;
    // True on a thread that holds a callback pass of this gate.
    bool IsCallingThreadInCallback() const;
    // Wait until every pass of that kind has ended. Never called on a thread
    // that holds one.
    void WaitSends();
    void WaitCallbacks();

    // The release rule above. releaseNow takes the object apart; library
    // names the caller in the note written when no thread can be had.
    void Release(std::function<void()> releaseNow, std::string_view library);

private:
    bool Enter(Kind kind);
    void Leave(Kind kind);

    mutable std::mutex m_lock;
    std::condition_variable m_left;
    bool m_bReleaseBegun = false;
    bool m_bClosedToSends = false;
    bool m_bClosedToCallbacks = false;
    int m_nSends = 0;
    // The threads of the callbacks running, marked and unmarked under
    // m_lock, so that a check of them is one step with the flags.
    ThreadMarks m_callbackThreads;
};

}  // namespace platform
