#pragma once

#include <functional>
#include <list>
#include <thread>

#include "morvane/app/CCallbackBridge.h"

// How communication is enabled, closed and ended: the one owner of the bridge
// that carries Kest's callbacks to the window thread and of the close
// workers that release the Kest interface object.
//
// Its state, kept on the window thread:
// - m_closes: the closes still releasing. A close takes the object away at
//   once, so that later calls find none, and a worker thread releases it.
//   Once Kest's Release has returned, the worker hands its end to the window
//   thread through the bridge, which joins it and takes it off the list.
// - m_waitingEnable: an enabling asked for while m_closes was not empty (the
//   old object may still hold the port, a passive side's listener). It runs
//   once the list empties, unless a close or another enabling comes first.
// - m_sends: the send workers still running, each one call into Kest for a
//   message too large to encode on the window thread, or the making of room
//   for a large item text. The worker hands its end to the window thread
//   through the bridge, which joins it.
// - m_shutDown: ShutDown has run; nothing is enabled or handed over any more.
//
// ShutDown does the whole end, in an order no caller can change: it shuts
// the bridge (Kest's threads waiting in it for the window thread return, and
// later callbacks are dropped), releases the object in place (which waits
// for a send worker's call), joins every close and send worker and unloads
// the Kest library. The bridge goes first because
// Kest's Release waits for its dispatcher threads, which may be waiting in
// the bridge for this very thread.
//
// Threads: every operation on the window thread. A close worker only
// releases its object (CKestInterfaceSlot::ReleaseTaken), a send worker only
// makes its call; each posts its end through the bridge, which drops what
// they posted once ShutDown has shut it, so no task reaches a lifetime that
// is gone.
class CCommLifetime
{
public:
    // `post` queues a task for the window thread, `windowThread`.
    CCommLifetime(CCallbackBridge::PostFunction post, std::thread::id windowThread);
    ~CCommLifetime();
    CCommLifetime(const CCommLifetime&) = delete;
    CCommLifetime& operator=(const CCommLifetime&) = delete;

    // The road of Kest's callbacks to the window thread.
    CCallbackBridge& Bridge() { return m_bridge; }

    // Runs `enable` now when no close is releasing; otherwise keeps it, in
    // place of one kept before, for when the last release has ended.
    void Enable(std::function<void()> enable);
    // Takes the object away and releases it on a close worker; drops an
    // enabling still waiting. Returns at once.
    void Close();
    // Runs `work` (a large send's call into Kest, or the making of room for
    // its item text) on a worker of its own, then `done` on the window
    // thread. False when no worker could be started or communication has
    // ended; then nothing ran. A `done` that comes after the end is dropped.
    bool RunLater(std::function<void()> work, std::function<void()> done);
    // The end of communication (see above). Later calls, and the destructor's,
    // do nothing.
    void ShutDown();

    // True while a close is still releasing; never waits.
    bool Closing() const { return !m_closes.empty(); }

private:
    void OnCloseEnded(std::list<std::thread>::iterator worker);

    CCallbackBridge m_bridge;
    std::list<std::thread> m_closes;
    std::list<std::thread> m_sends;
    std::function<void()> m_waitingEnable;
    bool m_shutDown = false;
};
