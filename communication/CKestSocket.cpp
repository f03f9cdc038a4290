#include "communication/CKestSocket.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include "communication/CommResultCodes.h"
#include "runtime/vAutoLock.h"

int CKestSocket::Start(const START_PARAM*)
{
    return COMM_OK;
}

int CKestSocket::Send(const void* data, int len)
{
    return m_handler.Send(data, len);
}

int CKestSocket::SendWithin(const void* data, int len, platform::SendLimits limits)
{
    return m_handler.Send(data, len, limits);
}

void CKestSocket::Stop() {}

void CKestSocket::Disconnect()
{
    // Under the gate the endpoint thread cannot begin the next session
    // before this one has ended, so Stop never waits for a newer session.
    vAutoLock gate(&m_gateLock);
    m_handler.Stop();
}

void CKestSocket::SetReceiveProc(CommEventProc fn, void* user)
{
    m_recvProc = {fn, user};
}

void CKestSocket::SetStateProc(CommEventProc fn, void* user)
{
    m_stateProc = {fn, user};
}

bool CKestSocket::PrepareStart()
{
    if (!m_hStop.IsValid())
        return false;
    m_handler.SetStateProc(m_stateProc.fn, m_stateProc.user);
    m_handler.SetReceiveProc(m_recvProc.fn, m_recvProc.user);
    m_hStop.Reset();
    return true;
}

void CKestSocket::ServeSession(CSocketFd socket)
{
    // HSMS is request and reply in small frames: none may wait for Nagle.
    const int on = 1;
    ::setsockopt(socket.Get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    {
        vAutoLock gate(&m_gateLock);
        if (m_hStop.IsSet())
            return;  // Stop began: the socket closes unserved
        if (m_handler.Start(socket.Release()) != COMM_OK)
            return;
    }
    m_handler.WaitSessionEnd();
}

void CKestSocket::EndSessions()
{
    vAutoLock gate(&m_gateLock);
    m_hStop.Set();
    m_handler.Stop();
}

