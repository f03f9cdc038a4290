#include "communication/connectmanage/CDataSocket.h"

#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "communication/CSocketFd.h"
#include "communication/CommResultCodes.h"
#include "runtime/vAutoLock.h"

namespace {

// Advances the two-part message past n written bytes.
void Advance(msghdr& message, size_t n)
{
    while (n > 0 && message.msg_iovlen > 0) {
        iovec& first = message.msg_iov[0];
        const size_t step = n < first.iov_len ? n : first.iov_len;
        first.iov_base = static_cast<uint8_t*>(first.iov_base) + step;
        first.iov_len -= step;
        n -= step;
        if (first.iov_len == 0) {
            ++message.msg_iov;
            --message.msg_iovlen;
        }
    }
}

bool WriteWhole(int fd, msghdr& message)
{
    while (message.msg_iovlen > 0) {
        const ssize_t sent = ::sendmsg(fd, &message, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        Advance(message, static_cast<size_t>(sent));
    }
    return true;
}

}  // namespace

void CDataSocket::Attach(int fd)
{
    vAutoLock guard(&m_fdLock);
    CSocketFd previous(m_fd);
    m_fd = fd;
}

int CDataSocket::Descriptor()
{
    vAutoLock guard(&m_fdLock);
    return m_fd;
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

int CDataSocket::SendFrame(const void* data, int len)
{
    if (len < 0 || (data == nullptr && len > 0))
        return COMM_ERR_SEND;
    const uint32_t length = static_cast<uint32_t>(len);
    uint8_t prefix[4] = {static_cast<uint8_t>(length >> 24), static_cast<uint8_t>(length >> 16),
                         static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
    iovec parts[2] = {{prefix, sizeof prefix}, {const_cast<void*>(data), length}};
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = len > 0 ? 2 : 1;

    vAutoLock guard(&m_sendLock);
    const int fd = Descriptor();  // cannot be closed while m_sendLock is held
    if (fd < 0)
        return COMM_ERR_SEND;
    return WriteWhole(fd, message) ? COMM_OK : COMM_ERR_SEND;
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
    vAutoLock send(&m_sendLock);
    vAutoLock guard(&m_fdLock);
    CSocketFd closing(m_fd);
    m_fd = -1;
}
