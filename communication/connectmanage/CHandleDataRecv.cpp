/*
 * Start attaches the socket and launches a receive thread. That thread raises "state_Connect",
 * reads frames through a CFrameReader into the receive callback, and at any end shuts down, raises
 * "state_Disconnect", closes the socket and sets m_hThreadOver. Stop sets m_hExit and shuts the
 * socket down to wake the thread, then waits for it. m_hThreadOver gates the next Start, and
 * m_hExit is checked between reads.
 */
#include "communication/connectmanage/CHandleDataRecv.h"

#include "communication/CSocketFd.h"
#include "communication/CommResultCodes.h"
#include "communication/connectmanage/CFrameReader.h"
#include "platform/DebugOutput.h"
#include "platform/Thread.h"
#include "runtime/vAutoLock.h"

CHandleDataRecv::CHandleDataRecv() = default;

CHandleDataRecv::~CHandleDataRecv()
{
    // Exit is set and the socket shut down before the join, so a thread blocked in recv returns
    // instead of waiting for the peer.
    m_hExit.Set();
    m_socket.Shutdown();
    JoinReceiveThread();
}

void CHandleDataRecv::SetReceiveProc(CommEventProc fn, void* user)
{
    vAutoLock guard(&m_lock);
    m_recvProc = {fn, user};
}

void CHandleDataRecv::SetStateProc(CommEventProc fn, void* user)
{
    vAutoLock guard(&m_lock);
    m_stateProc = {fn, user};
}

int CHandleDataRecv::Start(int s)
{
    // Wrapping s at once closes it on every early return.
    CSocketFd socket(s);
    if (!socket.IsValid())
        return COMM_ERR_SESSION_BUSY;
    vAutoLock guard(&m_lock);
    // Both events start set, so the first Start passes this check.
    if (!m_hThreadOver.IsSet())
        return COMM_ERR_SESSION_BUSY;
    // Here the old thread has set m_hThreadOver and is only returning. It must be joined before
    // m_thread is given a new thread.
    JoinReceiveThread();  // the previous session's thread has ended or is ending

    m_hThreadOver.Reset();
    m_socket.Attach(socket.Release());
    // m_hExit is cleared last before the thread starts, so RecvLoop's first check lets it read.
    m_hExit.Reset();
    vAutoLock threadGuard(&m_threadLock);
    if (!platform::StartThread(m_thread, [this] { ThreadProc(); })) {
        // Failure restores the idle state, with the socket closed and both events set, so a later
        // Start is accepted.
        m_socket.Close();
        m_hExit.Set();
        m_hThreadOver.Set();
        return COMM_ERR_NO_SOCKET_OBJECT;
    }
    return COMM_OK;
}

void CHandleDataRecv::Stop()
{
    {
        vAutoLock guard(&m_lock);
        m_hExit.Set();
        // Only wakes the receive thread: it closes the socket itself once it
        // no longer reads from it.
        m_socket.Shutdown();
        m_stateProc.RaiseState(COMM_STATE_DISCONNECT);
    }
    WaitSessionEnd();
}

bool CHandleDataRecv::WaitSessionEnd()
{
    const bool ended = m_hThreadOver.Wait(-1);
    JoinReceiveThread();
    return ended;
}

int CHandleDataRecv::Send(const void* data, int len, platform::SendLimits limits)
{
    return m_socket.SendFrame(data, len, limits);
}

void CHandleDataRecv::ThreadProc()
{
    m_stateProc.RaiseState(COMM_STATE_CONNECT);
    RecvLoop();
    OnThreadEnd();
}

void CHandleDataRecv::RecvLoop()
{
    CFrameReader reader;
    while (!IsExitSet()) {
        std::span<uint8_t> space = reader.Space();
        const ssize_t got = m_socket.Receive(space.data(), space.size());
        // 0 means the peer closed, and -1 an error or a shutdown from Stop. Either way the session
        // ends through OnThreadEnd.
        if (got <= 0)
            return;
        const CFrameReader::Status status = reader.Commit(static_cast<size_t>(got));
        if (status == CFrameReader::Status::NeedMore)
            continue;
        if (status != CFrameReader::Status::FrameReady) {
            ReportBrokenFrame(status);
            return;
        }
        if (IsExitSet())
            return;  // a frame completed after Stop is not delivered
        if (m_recvProc.fn != nullptr)
            m_recvProc.fn(COMM_EVENT_RECEIVE, reader.Header(), reader.Body(),
                          static_cast<int>(reader.BodyLength()), m_recvProc.user);
        // Called only after the callback returns, since Header and Body point into the reader
        // until NextFrame frees the body.
        reader.NextFrame();
    }
}

void CHandleDataRecv::ReportBrokenFrame(CFrameReader::Status status)
{
    // Only TooLong and NoMemory reach here.
    platform::DebugOutput(status == CFrameReader::Status::TooLong
                              ? "Communication: received frame longer than 64 MiB + 10 bytes, session ended"
                              : "Communication: no memory for a received frame, session ended");
}

void CHandleDataRecv::OnThreadEnd()
{
    // Senders still writing return at once: the session is over, and the
    // user may wait for them while it hears of the end.
    m_socket.Shutdown();
    m_stateProc.RaiseState(COMM_STATE_DISCONNECT);
    // Close and m_hThreadOver.Set happen together under m_lock. Start checks m_hThreadOver under
    // the same lock, so it cannot attach a new socket before the old one is closed.
    vAutoLock guard(&m_lock);
    m_socket.Close();
    m_hThreadOver.Set();
}


void CHandleDataRecv::JoinReceiveThread()
{
    // Start, Stop and the destructor may all join, from different threads.
    vAutoLock guard(&m_threadLock);
    platform::JoinThread(m_thread);
}
