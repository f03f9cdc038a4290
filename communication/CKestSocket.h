#pragma once

#include "communication/CPollableEvent.h"
#include "communication/CSocketFd.h"
#include "communication/START_PARAM.h"
#include "communication/WheneverProcData.h"
#include "communication/connectmanage/CHandleDataRecv.h"
#include "runtime/vCritical.h"

// The TCP side of one transport object: the active or the passive endpoint.
// It owns the session object; the session owns the connected socket, so
// Send goes through it and never sees a descriptor being closed.
//
// Threads: Start, Stop, Disconnect and Send run on callers' threads; the
// endpoint thread (connect or accept, in the derived class) calls
// ServeSession. Locks: m_startLock is held across the whole of Start and
// Stop (the endpoint thread never takes it); m_gateLock makes "Stop began"
// and "a session starts" exclusive, so no session begins after Stop.
class CKestSocket {
public:
    CKestSocket() = default;
    CKestSocket(const CKestSocket&) = delete;
    CKestSocket& operator=(const CKestSocket&) = delete;
    virtual ~CKestSocket() = default;

    virtual int Start(const START_PARAM* param);
    // 0, or COMM_ERR_SEND (not sent whole, or no session).
    virtual int Send(const void* data, int len);
    // Send within limits; a frame that stalls ends the session.
    int SendWithin(const void* data, int len, platform::SendLimits limits);
    // Returns when the endpoint's thread and session have ended.
    virtual void Stop();
    // Ends only the current session.
    virtual void Disconnect();
    virtual void SetReceiveProc(CommEventProc fn, void* user);
    virtual void SetStateProc(CommEventProc fn, void* user);

protected:
    // Start: hands the callbacks to the session and lets sessions begin.
    // False when the stop event could not be created.
    bool PrepareStart();
    // Endpoint thread: serves a connected socket as the next session and
    // returns when it has ended; after Stop began it closes the socket
    // unserved instead.
    void ServeSession(CSocketFd socket);
    // Stop: no session begins from now on; the current one ends (raising
    // "state_Disconnect", also when none runs) and has ended on return.
    void EndSessions();

    WheneverProcData m_recvProc;
    WheneverProcData m_stateProc;
    vCritical m_startLock;
    CPollableEvent m_hStop;  // set from Stop on; ends the endpoint thread's waits

private:
    vCritical m_gateLock;
    CHandleDataRecv m_handler;
};
