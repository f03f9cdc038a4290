/*
 * Owns one descriptor for appending. A move hands it over and leaves -1 behind, so the descriptor
 * is closed only once.
 */
#include "tracelog/CLogFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <utility>

#include "platform/WriteWhole.h"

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
    return platform::WriteWhole(m_fd, text);
}
