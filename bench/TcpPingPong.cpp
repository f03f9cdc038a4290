/*
 * Builds a loopback TCP connection with both ends held by this object, and an echo thread serving
 * the accepted end. Both frames are built once up front. Each SendRequest makes Echo read one
 * whole frame and write back the one fixed reply frame, which ReceiveReply reads into a reused
 * buffer. Partial sends and receives are looped until the whole frame has passed.
 */
#include "bench/TcpPingPong.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cerrno>
#include <stdexcept>

namespace {

constexpr std::size_t kHeader = 10;

std::vector<unsigned char> Frame(std::size_t body)
{
    // Every byte is first set to one filler value; only the first four are then overwritten with
    // the length.
    std::vector<unsigned char> frame(4 + kHeader + body, 0x5A);
    // The length is big-endian and counts the header and body but not its own four bytes: a body
    // of 100 gives 110, stored as 00 00 00 6E, in a frame of 114 bytes.
    const auto length = static_cast<uint32_t>(kHeader + body);
    frame[0] = static_cast<unsigned char>(length >> 24);
    frame[1] = static_cast<unsigned char>(length >> 16);
    frame[2] = static_cast<unsigned char>(length >> 8);
    frame[3] = static_cast<unsigned char>(length);
    return frame;
}

bool WriteAll(int fd, const unsigned char* data, std::size_t size)
{
    while (size > 0) {
        // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising
        // SIGPIPE, so the echo loop can end on it.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        // An interrupted call is retried above; zero or any other error ends the write with false.
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool ReadAll(int fd, unsigned char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::recv(fd, data, size, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the peer closed the connection, which is how ReadFrame and Echo learn the
        // other side is gone.
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Reads one frame into buffer (grown as needed).
bool ReadFrame(int fd, std::vector<unsigned char>& buffer)
{
    unsigned char length[4];
    if (!ReadAll(fd, length, 4))
        return false;
    const std::size_t size = (std::size_t{length[0]} << 24) | (std::size_t{length[1]} << 16) |
                             (std::size_t{length[2]} << 8) | std::size_t{length[3]};
    // The buffer only grows, so once the largest frame has been read it is reused without
    // reallocating; it may then be longer than the frame just read.
    if (buffer.size() < size)
        buffer.resize(size);
    return ReadAll(fd, buffer.data(), size);
}

void NoDelay(int fd)
{
    // TCP_NODELAY sends small frames at once instead of holding them back to merge with later
    // data, which would add delay to each round trip.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

}  // namespace

TcpPingPong::TcpPingPong(std::size_t requestBody, std::size_t replyBody)
    : m_request(Frame(requestBody)), m_reply(Frame(replyBody))
{
    UniqueFd listener(::socket(AF_INET, SOCK_STREAM, 0));
    // The port stays zero, so the kernel picks a free one; getsockname below reads it back into
    // address for connect.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (!listener.Valid() ||
        ::bind(listener.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener.Get(), 1) != 0 ||
        ::getsockname(listener.Get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("no loopback listener");
    m_client = UniqueFd(::socket(AF_INET, SOCK_STREAM, 0));
    // On loopback, connect completes against the listen backlog before accept runs, so one thread
    // can open both ends.
    if (!m_client.Valid() ||
        ::connect(m_client.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("no loopback connection");
    m_server = UniqueFd(::accept(listener.Get(), nullptr, nullptr));
    if (!m_server.Valid())
        throw std::runtime_error("no accepted connection");
    NoDelay(m_client.Get());
    NoDelay(m_server.Get());
    // The echo thread starts only after both sockets are ready, so a throw above leaves no thread
    // to join.
    m_echo = std::thread([this] { Echo(); });
}

TcpPingPong::~TcpPingPong()
{
    ::shutdown(m_client.Get(), SHUT_RDWR);
    if (m_echo.joinable())
        m_echo.join();
}

void TcpPingPong::Echo()
{
    std::vector<unsigned char> request;
    // The request's content is never looked at; each complete request frame earns the same reply
    // frame.
    while (ReadFrame(m_server.Get(), request))
        if (!WriteAll(m_server.Get(), m_reply.data(), m_reply.size()))
            break;
}

bool TcpPingPong::SendRequest()
{
    return WriteAll(m_client.Get(), m_request.data(), m_request.size());
}

bool TcpPingPong::ReceiveReply()
{
    return ReadFrame(m_client.Get(), m_replyIn);
}
