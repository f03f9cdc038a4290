#include "communication/CSocketFd.h"

#include <unistd.h>

CSocketFd& CSocketFd::operator=(CSocketFd&& other) noexcept
{
    if (this != &other) {
        Close();
        m_fd = other.Release();
    }
    return *this;
}

int CSocketFd::Release()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

void CSocketFd::Close()
{
    // Never retried: on Linux the descriptor is gone even when close reports
    // EINTR, and a retry could close a descriptor another thread just got.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}
