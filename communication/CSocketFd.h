#pragma once

// The one owner of a descriptor: closes it when it goes, and hands it on
// only by moving. -1 means none.
class CSocketFd {
public:
    CSocketFd() = default;
    explicit CSocketFd(int fd) : m_fd(fd) {}
    CSocketFd(CSocketFd&& other) noexcept : m_fd(other.Release()) {}
    CSocketFd& operator=(CSocketFd&& other) noexcept;
    CSocketFd(const CSocketFd&) = delete;
    CSocketFd& operator=(const CSocketFd&) = delete;
    ~CSocketFd() { Close(); }

    int Get() const { return m_fd; }
    bool IsValid() const { return m_fd >= 0; }
    // Gives the descriptor away; this object then holds none.
    int Release();
    void Close();

private:
    int m_fd = -1;
};
