#include "communication/connectmanage/CDataSocket.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>

#include "communication/CSocketFd.h"
#include "communication/CommResultCodes.h"
#include "platform/WriteWhole.h"
#include "runtime/vAutoLock.h"


void CDataSocket::Attach(int fd)
{
    vAutoLock guard(&m_fdLock);
    CSocketFd previous(m_fd);
    m_fd = fd;
    ++m_nSession;
}

int CDataSocket::Descriptor()
{
    vAutoLock guard(&m_fdLock);
    return m_fd;
}

uint64_t CDataSocket::Session()
{
    vAutoLock guard(&m_fdLock);
    return m_nSession;
}

int CDataSocket::DescriptorOf(uint64_t session)
{
    vAutoLock guard(&m_fdLock);
    return session == m_nSession ? m_fd : -1;
}

ssize_t CDataSocket::Receive(void* buffer, size_t length)
{
    // Only the receive thread closes, so the descriptor stays valid here.
    const int fd = Descriptor();
    if (fd < 0)
        return -1;
    for (;;) {
        const ssize_t got = ::recv(fd, buffer, length, 0);
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

int CDataSocket::SendFrame(const void* data, int len, platform::SendLimits limits)
{
    if (len < 0 || (data == nullptr && len > 0))
        return COMM_ERR_SEND;
    const auto start = std::chrono::steady_clock::now();
    // The session of this send: while it waits for its turn, that one may
    // end and the next be attached.
    const uint64_t session = Session();
    const uint32_t length = static_cast<uint32_t>(len);
    uint8_t prefix[4] = {static_cast<uint8_t>(length >> 24), static_cast<uint8_t>(length >> 16),
                         static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
    iovec parts[2] = {{prefix, sizeof prefix}, {const_cast<void*>(data), length}};

    if (limits.totalMs < 0) {
        m_sendTurn.Take();
    } else if (!m_sendTurn.Take(start + std::chrono::milliseconds(limits.totalMs))) {
        return COMM_ERR_SEND;  // earlier frames took all the time: nothing was written
    } else {
        // The wait for the turn counts against the total.
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        limits.totalMs = std::max(0, limits.totalMs - static_cast<int>(waited.count()));
    }
    CSendTurn::Held turn(&m_sendTurn);
    const int fd = DescriptorOf(session);  // cannot be closed while the turn is held
    if (fd < 0)
        return COMM_ERR_SEND;
    const platform::WriteResult result = platform::SendWhole(fd, parts, len > 0 ? 2 : 1, limits);
    if (result.status == platform::WriteStatus::Written)
        return COMM_OK;
    // A peer that stops reading, or a frame cut short, leaves a stream that
    // no later frame can use: the session ends as a broken one does.
    if (result.status == platform::WriteStatus::Stalled || result.written > 0)
        Shutdown();
    return COMM_ERR_SEND;
}

void CDataSocket::Shutdown()
{
    vAutoLock guard(&m_fdLock);
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_RDWR);
}

void CDataSocket::Close()
{
    Shutdown();
    m_sendTurn.Take();
    CSendTurn::Held turn(&m_sendTurn);
    vAutoLock guard(&m_fdLock);
    CSocketFd closing(m_fd);
    m_fd = -1;
    ++m_nSession;
}
