/*
 * Speaks HSMS framing over raw loopback TCP, where each frame travels behind a four-byte
 * big-endian length. Listen with one of the accept calls, or Connect, gives the peer one connected
 * socket through Adopt, which replaces any earlier one. Send and Read then work on that socket and
 * append each frame to m_records. Frame and SbHex build the Select control headers from hex. Time
 * limits compare platform::TickCount against deadlines built from timeoutMs.
 */
#include "tests/halvane/support/ScriptedPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/TickCount.h"
#include "tests/halvane/support/FakeTransport.h"

namespace {

// Port 0 lets bind pick a free port, which is how Listen uses it.
sockaddr_in Loopback(int port)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return addr;
}

}  // namespace

std::vector<uint8_t> Frame(const std::string& headerHex, const std::vector<uint8_t>& body)
{
    // The header hex is parsed by Bytes and the body is appended unchanged, with no length prefix;
    // Send adds that.
    std::vector<uint8_t> frame = Bytes(headerHex);
    frame.insert(frame.end(), body.begin(), body.end());
    return frame;
}

std::string SbHex(uint32_t sb)
{
    // For example, 0x100 gives "00 00 01 00", so Frame("FF FF 00 00 00 01 " + SbHex(0x100)) is a
    // 10-byte header.
    const uint8_t b[4] = {static_cast<uint8_t>(sb >> 24), static_cast<uint8_t>(sb >> 16),
                          static_cast<uint8_t>(sb >> 8), static_cast<uint8_t>(sb)};
    return Hex(b, 4);
}

uint32_t SystemBytesOf(const std::vector<uint8_t>& header)
{
    // Precondition: header holds at least 10 bytes. The bytes promote to int before shifting, so
    // 00 00 01 00 gives 0x100.
    return static_cast<uint32_t>(header[6]) << 24 | header[7] << 16 | header[8] << 8 | header[9];
}

ScriptedPeer::~ScriptedPeer()
{
    // The connected socket is closed first, then the listening one, if Listen made it.
    Close();
    if (m_listenFd >= 0)
        ::close(m_listenFd);
}

int ScriptedPeer::Listen()
{
    m_listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    // 0 reports failure; a socket left open by a failed bind stays in m_listenFd and the
    // destructor closes it.
    if (m_listenFd < 0)
        return 0;
    // Set before listen, so accepted sockets take the listening socket's buffer size.
    ApplyReceiveBuffer(m_listenFd);
    sockaddr_in addr = Loopback(0);
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
        ::listen(m_listenFd, 4) != 0)
        return 0;
    socklen_t len = sizeof(addr);
    ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
    return ntohs(addr.sin_port);
}

bool ScriptedPeer::Accept(int timeoutMs)
{
    pollfd p{m_listenFd, POLLIN, 0};
    // poll returns 0 on time-out and -1 on error; both count as failure.
    if (::poll(&p, 1, timeoutMs) <= 0)
        return false;
    const int fd = ::accept(m_listenFd, nullptr, nullptr);
    if (fd < 0)
        return false;
    Adopt(fd);
    return true;
}

bool ScriptedPeer::AcceptAndAnswerSelect(int acceptMs)
{
    if (!AcceptSelecting(acceptMs))
        return false;
    // AcceptSelecting left the Select.req unread, so it is read here, and its system bytes are
    // echoed in the Select.rsp.
    const auto selectReq = Read(5000);
    return selectReq.has_value() &&
           Send(Frame("FF FF 00 00 00 02 " + SbHex(SystemBytesOf(*selectReq))));
}

bool ScriptedPeer::AcceptSelecting(int timeoutMs)
{
    const uint64_t end = platform::TickCount() + static_cast<uint64_t>(timeoutMs);
    std::vector<int> candidates;
    int chosen = -1;
    // Polls the listener and every candidate in 50 ms slices until one shows a full Select.req
    // header or the deadline passes; a slice keeps the deadline checked when nothing arrives.
    while (chosen < 0 && platform::TickCount() < end) {
        std::vector<pollfd> polls{{m_listenFd, POLLIN, 0}};
        for (int fd : candidates)
            polls.push_back({fd, POLLIN, 0});
        if (::poll(polls.data(), polls.size(), 50) <= 0)
            continue;
        if ((polls[0].revents & POLLIN) != 0) {
            const int fd = ::accept(m_listenFd, nullptr, nullptr);
            if (fd >= 0)
                candidates.push_back(fd);
        }
        for (int fd : candidates) {
            uint8_t head[14] = {};
            // MSG_PEEK leaves the bytes queued so a later Read sees the whole frame. 14 bytes are
            // the length plus the 10-byte header, and head[9] is header byte 5, the sType, which
            // is 1 for a Select.req. With fewer bytes the candidate waits another round.
            const ssize_t n = ::recv(fd, head, sizeof(head), MSG_PEEK | MSG_DONTWAIT);
            if (n == 14 && head[9] == 1) {
                chosen = fd;
                break;
            }
        }
    }
    // Candidates that sent no Select.req are closed; when none was chosen, all of them are.
    for (int fd : candidates) {
        if (fd != chosen)
            ::close(fd);
    }
    if (chosen < 0)
        return false;
    Adopt(chosen);
    return true;
}

void ScriptedPeer::ApplyReceiveBuffer(int fd) const
{
    // A size of zero or less keeps the system default, and a negative fd is skipped, so Connect
    // may call this before checking its socket.
    if (fd >= 0 && m_receiveBuffer > 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &m_receiveBuffer, sizeof m_receiveBuffer);
}

void ScriptedPeer::Adopt(int fd)
{
    // Any earlier connection is shut down and closed first.
    Close();
    m_fd = fd;
    const int one = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
}

bool ScriptedPeer::Connect(int port, int timeoutMs)
{
    const uint64_t end = platform::TickCount() + static_cast<uint64_t>(timeoutMs);
    // Each try takes a fresh socket, since a failed connect leaves it unusable; tries repeat every
    // 20 ms, and the do-while makes at least one even when timeoutMs is 0.
    do {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        ApplyReceiveBuffer(fd);
        sockaddr_in addr = Loopback(port);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) {
            Adopt(fd);
            return true;
        }
        if (fd >= 0)
            ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (platform::TickCount() < end);
    return false;
}

bool ScriptedPeer::ConnectAndSelect(int port, uint32_t systemBytes)
{
    // Success needs the answer to match byte for byte the 10-byte Select.rsp header with the same
    // system bytes and no body.
    if (!Connect(port, 10000) || !Send(Frame("FF FF 00 00 00 01 " + SbHex(systemBytes))))
        return false;
    const auto selectRsp = Read(10000);
    return selectRsp.has_value() && Hex(*selectRsp) == "FF FF 00 00 00 02 " + SbHex(systemBytes);
}

void ScriptedPeer::Close()
{
    if (m_fd >= 0) {
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
    }
    // m_fd of -1 means no connection, so Close may be called repeatedly by Adopt and the
    // destructor.
    m_fd = -1;
}

bool ScriptedPeer::Send(const std::vector<std::vector<uint8_t>>& frames)
{
    // All frames are joined into one buffer and written together, so several frames can reach the
    // engine in one read; a 10-byte frame becomes 00 00 00 0A followed by its bytes.
    std::vector<uint8_t> bytes;
    for (const auto& frame : frames) {
        const auto n = static_cast<uint32_t>(frame.size());
        const uint8_t length[4] = {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
                                   static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
        bytes.insert(bytes.end(), length, length + 4);
        bytes.insert(bytes.end(), frame.begin(), frame.end());
        // Frames are recorded before the write, so one that fails to go out is still in m_records.
        m_records.push_back(Record{true, frame});
    }
    size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL makes a write to a closed connection return an error instead of raising
        // SIGPIPE; partial writes continue, EINTR retries, and 0 or other errors fail.
        const ssize_t n = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool ScriptedPeer::ReadExactly(uint8_t* out, size_t count, int timeoutMs)
{
    // One deadline covers the whole count across partial reads.
    const uint64_t end = platform::TickCount() + static_cast<uint64_t>(timeoutMs);
    size_t done = 0;
    while (done < count) {
        const uint64_t now = platform::TickCount();
        if (now >= end)
            return false;
        pollfd p{m_fd, POLLIN, 0};
        // poll waits only the remaining time; after a time-out or poll error the loop rechecks the
        // deadline.
        if (::poll(&p, 1, static_cast<int>(end - now)) <= 0)
            continue;
        const ssize_t n = ::recv(m_fd, out + done, count - done, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // n of 0 means the other end closed.
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

std::optional<std::vector<uint8_t>> ScriptedPeer::Read(int timeoutMs)
{
    uint8_t length[4];
    // The length and the body each get their own timeoutMs, so one frame can take up to twice
    // that.
    if (m_fd < 0 || !ReadExactly(length, 4, timeoutMs))
        return std::nullopt;
    const uint32_t n = static_cast<uint32_t>(length[0]) << 24 | length[1] << 16 |
                       length[2] << 8 | length[3];
    // Lengths above 16 MiB are refused before anything is allocated.
    if (n > 16 * 1024 * 1024)
        return std::nullopt;
    std::vector<uint8_t> frame(n);
    // A zero-length frame is returned empty without a second read.
    if (n > 0 && !ReadExactly(frame.data(), n, timeoutMs))
        return std::nullopt;
    // Only frames read in full are recorded.
    m_records.push_back(Record{false, frame});
    return frame;
}

int ScriptedPeer::FreePort()
{
    // probe's destructor closes its listening socket, so the port is free afterwards, though
    // another program may take it before use.
    ScriptedPeer probe;
    return probe.Listen();
}

bool ScriptedPeer::PortCloses(int port, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        // A new socket each try; a refused connect means nothing listens, and a connect that
        // succeeds is closed at once before retrying after 20 ms.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in addr = Loopback(port);
        const int result = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr));
        ::close(fd);
        if (result != 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}
