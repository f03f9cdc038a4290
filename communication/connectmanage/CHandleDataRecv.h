#pragma once

#include <thread>

#include "communication/WheneverProcData.h"
#include "communication/connectmanage/CDataSocket.h"
#include "communication/connectmanage/CFrameReader.h"
#include "platform/Event.h"
#include "runtime/vCritical.h"

// Runs one TCP session at a time: owns its connected socket, runs the
// receive thread that cuts the stream into frames and reports them, and
// reports the session's start and end. An endpoint reuses one object for
// all its sessions, one after the other.
//
// Threads: the endpoint thread calls Start and WaitSessionEnd; the stopping
// thread calls Stop; any thread calls Send; the receive thread runs
// ThreadProc and raises every callback except the "state_Disconnect" of
// Stop, which runs on the stopping thread under m_lock. A session's socket
// is shut down before its "state_Disconnect" is raised (a send still
// writing returns at once) and closed, and the next one attached, only
// after that callback has returned.
//
// Locks: m_lock serialises Start, Stop and the end of the receive thread
// (and guards the callbacks, which change only while no session runs);
// m_threadLock guards m_thread, which Start, Stop and WaitSessionEnd may
// touch from different threads; m_socket has its own locks.
class CHandleDataRecv {
public:
    CHandleDataRecv();
    CHandleDataRecv(const CHandleDataRecv&) = delete;
    CHandleDataRecv& operator=(const CHandleDataRecv&) = delete;
    // A running session is ended without a word; owners call Stop first.
    virtual ~CHandleDataRecv();

    void SetReceiveProc(CommEventProc fn, void* user);
    void SetStateProc(CommEventProc fn, void* user);

    // Begins a session on the connected socket s, which the session owns
    // from now on (it is closed also when Start fails). 0; COMM_ERR_SESSION_BUSY
    // for no socket or a session still running; COMM_ERR_NO_SOCKET_OBJECT when
    // the receive thread cannot be created.
    int Start(int s);
    // Ends the session from outside, raises "state_Disconnect" (also when no
    // session runs) and returns after the receive thread has ended.
    void Stop();
    // Waits until no receive thread runs.
    bool WaitSessionEnd();
    // Writes one frame to the session's socket within the limits (a send
    // that stalls ends the session): 0 or COMM_ERR_SEND.
    int Send(const void* data, int len, platform::SendLimits limits = {});

private:
    bool IsExitSet() const { return m_hExit.IsSet(); }
    void ThreadProc();
    void RecvLoop();
    void OnThreadEnd();
    static void ReportBrokenFrame(CFrameReader::Status status);
    void JoinReceiveThread();

    platform::ManualResetEvent m_hExit{true};        // set: the receive thread must stop
    platform::ManualResetEvent m_hThreadOver{true};  // set: no receive thread runs
    CDataSocket m_socket;
    WheneverProcData m_recvProc;
    WheneverProcData m_stateProc;
    vCritical m_lock;
    vCritical m_threadLock;
    std::thread m_thread;
};
