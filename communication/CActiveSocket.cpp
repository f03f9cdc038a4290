/*
 * Connects out to the IPv4 peer set at Start on a thread of its own, serves each connected socket
 * through ServeSession, and tries again after a delay until Stop. The connect is non-blocking, so
 * its wait can watch the stop event too. Stop sets that event through EndSessions and then joins
 * the thread.
 */
#include "communication/CActiveSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

#include "communication/CommResultCodes.h"
#include "communication/IpBytesToText.h"
#include "platform/Thread.h"
#include "runtime/vAutoLock.h"

namespace {

// Waits for a non-blocking connect to finish or for the stop event. True
// when the socket is connected.
bool AwaitConnect(int fd, int stopFd)
{
    pollfd entries[2] = {{fd, POLLOUT, 0}, {stopFd, POLLIN, 0}};
    for (;;) {
        // A timeout of -1 waits without limit; only the socket finishing its connect or the stop
        // event ends the wait, and EINTR polls again.
        const int ready = ::poll(entries, 2, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || entries[1].revents != 0)
            return false;
        if (entries[0].revents != 0)
            break;
    }
    int error = 0;
    socklen_t size = sizeof error;
    // A ready socket only says the attempt ended; SO_ERROR tells whether it succeeded, so a
    // refused connect gives false here.
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

bool MakeBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

}  // namespace

CActiveSocket::~CActiveSocket()
{
    if (m_thread.joinable())
        Stop();
}

int CActiveSocket::Start(const START_PARAM* param)
{
    vAutoLock guard(&m_startLock);
    if (m_thread.joinable())
        return COMM_ERR_ALREADY_STARTED;
    m_addr = {};
    m_addr.sin_family = AF_INET;
    // Only the low 16 bits of the port are used; 65537 gives port 1.
    m_addr.sin_port = htons(static_cast<uint16_t>(param->port & 0xFFFF));
    m_addr.sin_addr.s_addr = ::inet_addr(IpBytesToText(param->ipAddress).c_str());

    if (!PrepareStart() || !platform::StartThread(m_thread, [this] { ConnectLoop(); })) {
        m_hStop.Set();
        return COMM_ERR_NO_SOCKET_OBJECT;
    }
    return COMM_OK;
}

void CActiveSocket::Stop()
{
    vAutoLock guard(&m_startLock);
    EndSessions();  // sets m_hStop, which also wakes a connect in progress
    platform::JoinThread(m_thread);
}

void CActiveSocket::ConnectLoop()
{
    for (;;) {
        CSocketFd socket = Connect();
        if (socket.IsValid())
            ServeSession(std::move(socket));
        // Wait returns true once the stop event is set, so a Stop during the delay ends the thread
        // at once; otherwise the next attempt follows after kReconnectDelayMs.
        if (m_hStop.Wait(kReconnectDelayMs))
            return;
    }
}

CSocketFd CActiveSocket::Connect() const
{
    CSocketFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP));
    if (!socket.IsValid())
        return {};
    const sockaddr* address = reinterpret_cast<const sockaddr*>(&m_addr);
    if (::connect(socket.Get(), address, sizeof m_addr) != 0) {
        if (errno != EINPROGRESS && errno != EINTR)
            return {};
        if (!AwaitConnect(socket.Get(), m_hStop.Descriptor()))
            return {};
    }
    // The session gets a blocking socket; the non-blocking mode served only the connect wait.
    if (!MakeBlocking(socket.Get()))
        return {};
    return socket;
}
