#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "platform/CallbackThreads.h"
#include "quenlet/CHsmsObject.h"
#include "quenlet/quenlet.h"

// The communication object: its address is the handle of the exports. It
// turns the engine's events into the program's two callbacks.
//
// Threads: program threads call SetCallbackObject, the sends and the
// destructor; the engine calls OnEngineEvent on its dispatcher threads, on
// the transport's threads and on the thread that releases it, several at a
// time. m_lock guards m_user, m_recvFn, m_stateFn and m_running and is never
// held while a program callback runs: a callback may call every export, the
// release of its own object too (see Release).
class CHsmsObjectEx : public CHsmsObject {
public:
    CHsmsObjectEx();
    // Over an engine object of the caller's (tests).
    explicit CHsmsObjectEx(CHalvaneExport* engine);
    // Stops the program's callbacks, releases the engine (which ends the
    // session first, so a callback blocked in a send returns), then waits
    // for the callbacks still running: bounded whatever the peer does.
    ~CHsmsObjectEx() override;

    // QL_ReleaseCommObject: destroys the object, at once or, from inside one
    // of its callbacks, on a thread of its own once the callbacks running
    // have returned (no callback begins after this returns).
    void Release();

    // Replaces all three at once; each event sees the old or the new set.
    void SetCallbackObject(QL_ReceiveCallback recv, QL_StateCallback state, void* user);

    void OnEngineEvent(const char* name, const void* param1, int len1, const void* param2,
                       int len2);

private:
    class CallbackUse;

    void RegisterEngineCallbacks();
    void OnReceive(const void* record, int recordLength, const void* body, int bodyLength);
    void OnState(const char* stateName);
    // No program callback begins from now on.
    void StopCallbacks();
    void WaitCallbacks();

    std::mutex m_lock;
    std::condition_variable m_idle;  // m_running fell to 0
    void* m_user = nullptr;
    QL_ReceiveCallback m_recvFn = nullptr;
    QL_StateCallback m_stateFn = nullptr;
    int m_running = 0;  // events that took a copy of the callbacks and are not done
    // Set by the first Release; a callback running meanwhile that asks again
    // finds the object still in its hands.
    std::atomic<bool> m_bReleaseBegun{false};
    // The threads running a program callback of this object now.
    platform::CallbackThreads m_callbackThreads;
};
