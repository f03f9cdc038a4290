/*
 * Speaks HSMS by hand: Send packs a four-byte length and a ten-byte header in front of a body, and
 * TakeFrame collects received bytes in m_buffer until a whole frame can be cut off the front.
 * NextFrame polls TakeFrame and runs the test's pump in between until a deadline passes, and
 * Select is one Send followed by one NextFrame. The buffer is the only state that carries over
 * between calls, so bytes of a later frame wait there for the next call.
 */
#include "RawPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// If socket fails, m_fd is -1, connect fails too, and m_connected stays false.
RawPeer::RawPeer(int port) : m_fd(::socket(AF_INET, SOCK_STREAM, 0))
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

RawPeer::~RawPeer()
{
    ::close(m_fd);
}

bool RawPeer::Send(uint16_t session, int stream, int function, bool wbit, uint8_t stype,
                   uint32_t systemBytes, const std::vector<uint8_t>& body)
{
    // The length field counts the ten header bytes plus the body, not its own four bytes; all
    // fields are written big-endian.
    const uint32_t length = static_cast<uint32_t>(10 + body.size());
    std::vector<uint8_t> frame = {
        uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length),
        uint8_t(session >> 8), uint8_t(session),
        uint8_t((wbit ? 0x80 : 0) | stream), uint8_t(function), 0, stype,
        uint8_t(systemBytes >> 24), uint8_t(systemBytes >> 16), uint8_t(systemBytes >> 8),
        uint8_t(systemBytes)};
    frame.insert(frame.end(), body.begin(), body.end());
    // MSG_NOSIGNAL turns a write to a closed peer into a failed call instead of SIGPIPE; a partial
    // write counts as failure.
    return ::send(m_fd, frame.data(), frame.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(frame.size());
}

std::optional<RawFrame> RawPeer::TakeFrame()
{
    uint8_t chunk[4096];
    // Reads at most one chunk per call and never waits; a call that gets nothing, an error or end
    // of stream just adds no bytes.
    const ssize_t got = ::recv(m_fd, chunk, sizeof chunk, MSG_DONTWAIT);
    if (got > 0)
        m_buffer.insert(m_buffer.end(), chunk, chunk + got);
    // Fourteen bytes, the length field and the header, are needed before the length can be read
    // and the header taken.
    if (m_buffer.size() < 14)
        return std::nullopt;
    const size_t length = size_t{m_buffer[0]} << 24 | size_t{m_buffer[1]} << 16 |
                          size_t{m_buffer[2]} << 8 | m_buffer[3];
    // For example, a length of 10 means a frame of 14 bytes with an empty body.
    if (m_buffer.size() < 4 + length)
        return std::nullopt;
    RawFrame frame;
    frame.header.assign(m_buffer.begin() + 4, m_buffer.begin() + 14);
    frame.body.assign(m_buffer.begin() + 14, m_buffer.begin() + 4 + static_cast<long>(length));
    // Only this frame's bytes are removed; any bytes of the next frame stay for the next call.
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + 4 + static_cast<long>(length));
    return frame;
}

std::optional<RawFrame> RawPeer::NextFrame(const Pump& pump, std::chrono::milliseconds longest)
{
    const auto deadline = std::chrono::steady_clock::now() + longest;
    for (;;) {
        // The buffer is checked before the deadline, so a frame that is already there is returned
        // even when `longest` is zero.
        if (std::optional<RawFrame> frame = TakeFrame())
            return frame;
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        pump();
    }
}

bool RawPeer::Select(const Pump& pump, std::chrono::milliseconds longest)
{
    // Session 0xFFFF, stream and function 0, SType 1, system bytes 1, no body.
    if (!Send(0xFFFF, 0, 0, false, 1, 1, {}))
        return false;
    const std::optional<RawFrame> frame = NextFrame(pump, longest);
    // The reply is judged by its SType alone; its session and system bytes are not compared with
    // the request.
    return frame && frame->SType() == 2;
}
