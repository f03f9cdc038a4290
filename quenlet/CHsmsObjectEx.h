#pragma once

#include <mutex>

#include "platform/ReleaseGate.h"
#include "quenlet/CHsmsObject.h"
#include "quenlet/quenlet.h"

// The communication object: its address is the handle of the exports. It
// turns the engine's events into the program's two callbacks.
//
// Threads: program threads call SetCallbackObject, the sends and Release;
// the engine calls OnEngineEvent on its dispatcher threads, on the
// transport's threads and on the thread that releases it, several at a
// time. m_lock guards m_user, m_recvFn and m_stateFn and is never held while
// a program callback runs: a callback may call every export, the release of
// its own object too (see Release). Every program callback and every send
// passes m_gate, which has its own lock.
class CHsmsObjectEx : public CHsmsObject {
public:
    CHsmsObjectEx();
    // Over an engine object of the caller's (tests).
    explicit CHsmsObjectEx(CHalvaneExport* engine);
    // Stops the program's callbacks and sends, closes the engine (a send in
    // progress returns), waits for the sends in progress, releases the
    // engine, then waits for the callbacks still running: bounded whatever
    // the peer does.
    ~CHsmsObjectEx() override;

    // QL_ReleaseCommObject: destroys the object, at once or, from inside one
    // of its callbacks, on a thread of its own once the callbacks running
    // have returned. No send begins once it began (each fails at once with
    // 39013), and no callback once it returned.
    void Release();

    // A send of the exports holds one for its whole length; false once the
    // release began.
    platform::ReleaseGate::Pass EnterSend()
    {
        return platform::ReleaseGate::Pass(m_gate, platform::ReleaseGate::Kind::Send);
    }

    // Replaces all three at once; each event sees the old or the new set.
    void SetCallbackObject(QL_ReceiveCallback recv, QL_StateCallback state, void* user);

    void OnEngineEvent(const char* name, const void* param1, int len1, const void* param2,
                       int len2);

private:
    struct Callbacks {
        QL_ReceiveCallback recv;
        QL_StateCallback state;
        void* user;
    };

    void RegisterEngineCallbacks();
    void OnReceive(const void* record, int recordLength, const void* body, int bodyLength);
    void OnState(const char* stateName);
    Callbacks CopyCallbacks();
    // Clears the three fields.
    void ClearCallbacks();

    std::mutex m_lock;
    void* m_user = nullptr;
    QL_ReceiveCallback m_recvFn = nullptr;
    QL_StateCallback m_stateFn = nullptr;
    platform::ReleaseGate m_gate;
};
