#include "communication/CPassiveSocket.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>

#include "communication/CommResultCodes.h"
#include "platform/Thread.h"
#include "runtime/vAutoLock.h"

namespace {

constexpr int kBacklog = 1;
constexpr int kResourceBackoffMs = 100;

// Errors that concern one connection or a passing shortage, not the
// listener: accept goes on.
bool IsTransientAcceptError(int error)
{
    switch (error) {
    case EINTR:
    case ECONNABORTED:
    case EPROTO:
    case EPERM:
    case ENETDOWN:
    case ENOPROTOOPT:
    case EHOSTDOWN:
    case ENONET:
    case EHOSTUNREACH:
    case EOPNOTSUPP:
    case ENETUNREACH:
    case EAGAIN:
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM:
        return true;
    default:
        return false;
    }
}

bool IsShortage(int error)
{
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

}  // namespace

CPassiveSocket::~CPassiveSocket()
{
    if (m_thread.joinable())
        Stop();
}

int CPassiveSocket::Start(const START_PARAM* param)
{
    vAutoLock guard(&m_startLock);
    if (m_listen.IsValid())
        return COMM_ERR_ALREADY_STARTED;
    const int result = OpenListener(param->port & 0xFFFF);
    if (result != COMM_OK)
        return result;
    if (!PrepareStart() || !platform::StartThread(m_thread, [this] { AcceptThread(); })) {
        m_hStop.Set();
        m_listen.Close();
        return COMM_ERR_NO_SOCKET_OBJECT;
    }
    return COMM_OK;
}

int CPassiveSocket::OpenListener(int port)
{
    CSocketFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP));
    if (!listener.IsValid())
        return COMM_ERR_SOCKET;
    // A restart on the same port must not fail on connections of the last
    // run still in TIME_WAIT; a live listener still makes bind fail.
    const int on = 1;
    ::setsockopt(listener.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(listener.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return errno == EADDRINUSE ? COMM_ERR_ADDRESS_IN_USE : COMM_ERR_BIND;
    if (::listen(listener.Get(), kBacklog) != 0)
        return errno == EADDRINUSE ? COMM_ERR_ADDRESS_IN_USE : COMM_ERR_LISTEN;
    m_listen = std::move(listener);
    return COMM_OK;
}

void CPassiveSocket::Stop()
{
    vAutoLock guard(&m_startLock);
    // Shutting the listener down makes a pending and every later accept fail;
    // a peer accepted just before is closed unserved once EndSessions began.
    if (m_listen.IsValid())
        ::shutdown(m_listen.Get(), SHUT_RDWR);
    EndSessions();
    platform::JoinThread(m_thread);
    m_listen.Close();
}

void CPassiveSocket::AcceptThread()
{
    m_stateProc.RaiseState(COMM_STATE_LISTEN);
    for (;;) {
        const int accepted = ::accept4(m_listen.Get(), nullptr, nullptr, SOCK_CLOEXEC);
        if (accepted >= 0) {
            ServeSession(CSocketFd(accepted));
            continue;
        }
        const int error = errno;
        if (m_hStop.IsSet() || !IsTransientAcceptError(error))
            return;
        if (IsShortage(error) && m_hStop.Wait(kResourceBackoffMs))
            return;
    }
}
