#include "tracelog/CLogFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

CLogFile::CLogFile(const std::string& path)
    : m_fd(open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600))
{
}

CLogFile::~CLogFile()
{
    if (m_fd >= 0)
        close(m_fd);
}

CLogFile::CLogFile(CLogFile&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

CLogFile& CLogFile::operator=(CLogFile&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

bool CLogFile::Append(std::string_view text)
{
    while (!text.empty()) {
        const ssize_t written = write(m_fd, text.data(), text.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        text.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}
