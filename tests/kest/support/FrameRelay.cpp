/*
 * Implements the loopback relay. The constructor binds a listener on a kernel-chosen loopback port
 * and starts the accept thread. That thread takes one client, connects a new socket to the target
 * port, and then runs one Pump per direction. Each Pump forwards raw bytes first and only then
 * parses them, so parsing never holds traffic back, and it posts every whole frame to the shared
 * mailbox. The destructor sets m_stopping and shuts the descriptors down under m_fdLock to wake
 * blocked calls, then joins both threads, and only after that closes the descriptors.
 */
#include "tests/kest/support/FrameRelay.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

sockaddr_in Loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets bind pick any free port, and BoundPort reads the chosen one back.
    address.sin_port = htons(static_cast<uint16_t>(port));
    return address;
}

int BoundPort(int fd)
{
    sockaddr_in address{};
    socklen_t size = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
}

bool SendAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        // MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE rather than raise SIGPIPE in
        // the test program.
        const ssize_t sent = send(fd, data, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        // Partial sends advance the pointer: 65536 bytes may go out as 40000 and then 25536.
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

}  // namespace

int FreeLoopbackPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = Loopback(0);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    const int port = BoundPort(fd);
    close(fd);
    return port;
}

FrameRelay::FrameRelay(int targetPort) : m_targetPort(targetPort)
{
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address = Loopback(0);
    if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(m_listener, 4) != 0) {
        // The destructor does not run when a constructor throws, so the listener is closed here.
        close(m_listener);
        throw std::runtime_error("relay cannot listen");
    }
    m_port = BoundPort(m_listener);
    // The thread starts last, after m_port is set, because it reads the members through this.
    m_accept = std::thread([this] { AcceptThread(); });
}

FrameRelay::~FrameRelay()
{
    // This is set before the shutdowns, so a woken accept that fails is not retried.
    m_stopping = true;
    {
        std::lock_guard<std::mutex> guard(m_fdLock);
        // Shutdown wakes the blocked accept and recv calls without freeing descriptor numbers that
        // the threads still hold. Closing waits until after the joins.
        for (const int fd : {m_listener, m_client, m_target})
            if (fd >= 0)
                shutdown(fd, SHUT_RDWR);
    }
    // The accept thread is joined first because it is the only writer of m_down, so m_down is
    // stable when it is checked next.
    if (m_accept.joinable())
        m_accept.join();
    if (m_down.joinable())
        m_down.join();
    for (const int fd : {m_listener, m_client, m_target})
        if (fd >= 0)
            close(fd);
}

void FrameRelay::AcceptThread()
{
    int client = -1;
    do {
        client = accept(m_listener, nullptr, nullptr);
    } while (client < 0 && errno == EINTR && !m_stopping);
    if (client < 0)
        return;
    // Both descriptors are stored under the lock before m_stopping is checked, so a destructor
    // that has already run its shutdowns still closes them after the join.
    const int target = socket(AF_INET, SOCK_STREAM, 0);
    {
        std::lock_guard<std::mutex> guard(m_fdLock);
        m_client = client;
        m_target = target;
        if (m_stopping) {
            shutdown(client, SHUT_RDWR);
            return;
        }
    }
    sockaddr_in address = Loopback(m_targetPort);
    // If the target refuses the connection, the client is shut down so the active side sees the
    // connection end.
    if (connect(target, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        shutdown(client, SHUT_RDWR);
        return;
    }
    // The second thread carries target to client traffic, and this thread carries client to target
    // traffic.
    m_down = std::thread([this, client, target] { Pump(target, client, false); });
    Pump(client, target, true);
}

// Forwards bytes as they come and records each whole frame: a 4-byte
// big-endian length, then the 10 header bytes and the body.
void FrameRelay::Pump(int from, int to, bool fromClient)
{
    // Holds received bytes that do not yet form a whole frame, across recv calls.
    std::vector<uint8_t> pending;
    uint8_t buffer[65536];
    for (;;) {
        const ssize_t got = recv(from, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || !SendAll(to, buffer, static_cast<size_t>(got)))
            break;
        pending.insert(pending.end(), buffer, buffer + got);
        // One recv may hold several frames, or only part of one.
        while (pending.size() >= 4) {
            // The prefix 00 00 00 0A gives a length of 10: a header with an empty body, 14 bytes
            // in all.
            const size_t length = static_cast<size_t>(pending[0]) << 24 |
                                  static_cast<size_t>(pending[1]) << 16 |
                                  static_cast<size_t>(pending[2]) << 8 | pending[3];
            // A frame that is still incomplete stays in pending until more bytes arrive.
            if (length < 10 || pending.size() < 4 + length)
                break;
            RelayFrame frame;
            frame.fromClient = fromClient;
            frame.header.assign(pending.begin() + 4, pending.begin() + 14);
            frame.body.assign(pending.begin() + 14, pending.begin() + 4 + static_cast<long>(length));
            m_frames.Post(std::move(frame));
            pending.erase(pending.begin(), pending.begin() + 4 + static_cast<long>(length));
        }
    }
    // One side ended: end the other too.
    shutdown(to, SHUT_RDWR);
}
