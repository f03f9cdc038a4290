/*
 * Plays the host side of one HSMS session on a loopback TCP socket. The constructor connects and
 * starts a reader thread, which reads each frame's length prefix and 10-byte header, discards the
 * body, answers Linktest.req and appends a Frame to m_frames. The owner then calls SendSelect,
 * polls Selected, sends data with SendData and polls FindData for replies. Both threads write
 * through SendFrame, whose lock keeps each frame's bytes together.
 */
#include "HsmsHostPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace {

constexpr uint16_t kControlSession = 0xFFFF;
constexpr int kSelectReq = 1;
constexpr int kSelectRsp = 2;
constexpr int kLinktestReq = 5;
constexpr int kLinktestRsp = 6;

UniqueFd Connect(int port)
{
    UniqueFd socket(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    // A failed socket or connect yields an invalid UniqueFd, which makes Connected false and
    // leaves the reader thread unstarted.
    if (!socket.Valid() ||
        ::connect(socket.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return UniqueFd();
    // TCP_NODELAY sends small frames at once instead of holding them back to be merged, so the
    // timings are not padded by that delay.
    const int one = 1;
    ::setsockopt(socket.Get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return socket;
}

// Lays out the 10-byte header: the session id high byte first, the W-bit above a 7-bit stream
// (stream 6 with the W-bit gives 0x86), the function, a zero byte, the SType and the system bytes
// high byte first.
std::vector<uint8_t> Header(uint16_t session, int stream, int function, bool wbit, int sType,
                            uint32_t systemBytes)
{
    return {uint8_t(session >> 8),
            uint8_t(session),
            uint8_t((wbit ? 0x80 : 0) | (stream & 0x7F)),
            uint8_t(function),
            0,
            uint8_t(sType),
            uint8_t(systemBytes >> 24),
            uint8_t(systemBytes >> 16),
            uint8_t(systemBytes >> 8),
            uint8_t(systemBytes)};
}

bool SendAll(int fd, const uint8_t* data, size_t bytes)
{
    while (bytes > 0) {
        // MSG_NOSIGNAL makes a send to a closed peer return an error rather than raise SIGPIPE.
        const ssize_t sent = ::send(fd, data, bytes, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        data += sent;
        bytes -= static_cast<size_t>(sent);
    }
    return true;
}

}  // namespace

HsmsHostPeer::HsmsHostPeer(int port) : m_socket(Connect(port))
{
    if (m_socket.Valid())
        m_reader = std::thread([this] { Read(); });
}

HsmsHostPeer::~HsmsHostPeer()
{
    // Shutting the socket down makes the reader's blocked recv return, so the join below does not
    // hang.
    if (m_socket.Valid())
        ::shutdown(m_socket.Get(), SHUT_RDWR);
    if (m_reader.joinable())
        m_reader.join();
}

bool HsmsHostPeer::SendSelect()
{
    return SendFrame(Header(kControlSession, 0, 0, false, kSelectReq, 1), {});
}

bool HsmsHostPeer::Selected() const
{
    std::lock_guard guard(m_lock);
    // True once any frame with SType 2 has arrived; nothing else in that frame is checked.
    return std::any_of(m_frames.begin(), m_frames.end(),
                       [](const Frame& frame) { return frame.sType == kSelectRsp; });
}

std::optional<HsmsHostPeer::Clock::time_point> HsmsHostPeer::SendData(
    int stream, int function, bool wbit, uint32_t systemBytes, const std::vector<uint8_t>& body)
{
    if (!SendFrame(Header(0, stream, function, wbit, 0, systemBytes), body))
        return std::nullopt;
    return Clock::now();
}

std::optional<HsmsHostPeer::Frame> HsmsHostPeer::FindData(int stream, int function) const
{
    std::lock_guard guard(m_lock);
    // Frames are kept in arrival order, so the earliest match wins; SType 0 marks a data message.
    for (const Frame& frame : m_frames) {
        if (frame.sType == 0 && frame.stream == stream && frame.function == function)
            return frame;
    }
    return std::nullopt;
}

bool HsmsHostPeer::SendFrame(const std::vector<uint8_t>& header, const std::vector<uint8_t>& body)
{
    // The length counts the header and the body but not the prefix itself; a control frame gives
    // 10.
    const auto length = static_cast<uint32_t>(header.size() + body.size());
    const uint8_t prefix[4] = {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8),
                               uint8_t(length)};
    // Held across all three writes so that a Linktest.rsp from the reader cannot land inside a
    // data frame.
    std::lock_guard guard(m_sendLock);
    const int fd = m_socket.Get();
    return SendAll(fd, prefix, sizeof prefix) && SendAll(fd, header.data(), header.size()) &&
           SendAll(fd, body.data(), body.size());
}

void HsmsHostPeer::Read()
{
    for (;;) {
        // Reads the 4-byte length and the 10-byte header in a single call.
        uint8_t prefix[14];
        if (!ReadExactly(prefix, sizeof prefix))
            break;
        const size_t length = size_t{prefix[0]} << 24 | size_t{prefix[1]} << 16 |
                              size_t{prefix[2]} << 8 | prefix[3];
        // A length below 10 cannot hold a header; that, a short read or a closed socket ends the
        // reader for good.
        if (length < 10 || !SkipBody(length - 10))
            break;
        const uint8_t* header = prefix + 4;
        Frame frame;
        frame.stream = header[2] & 0x7F;
        frame.function = header[3];
        frame.wbit = (header[2] & 0x80) != 0;
        frame.sType = header[5];
        frame.systemBytes = uint32_t{header[6]} << 24 | uint32_t{header[7]} << 16 |
                            uint32_t{header[8]} << 8 | header[9];
        frame.bodyBytes = length - 10;
        frame.whole = Clock::now();
        // Answer runs on the reader thread before the frame is recorded.
        Answer(frame);
        std::lock_guard guard(m_lock);
        m_frames.push_back(frame);
    }
}

bool HsmsHostPeer::ReadExactly(uint8_t* into, size_t bytes)
{
    while (bytes > 0) {
        const ssize_t got = ::recv(m_socket.Get(), into, bytes, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        into += got;
        bytes -= static_cast<size_t>(got);
    }
    return true;
}

bool HsmsHostPeer::SkipBody(size_t bytes)
{
    // A single buffer of at most 256 KiB is reused, so a 1 MiB body takes four reads; an empty
    // body skips the loop.
    std::vector<uint8_t> chunk(std::min<size_t>(bytes, 256 * 1024));
    while (bytes > 0) {
        const size_t part = std::min(bytes, chunk.size());
        if (!ReadExactly(chunk.data(), part))
            return false;
        bytes -= part;
    }
    return true;
}

void HsmsHostPeer::Answer(const Frame& frame)
{
    // The reply carries the request's system bytes; no other control frame is answered.
    if (frame.sType == kLinktestReq)
        SendFrame(Header(kControlSession, 0, 0, false, kLinktestRsp, frame.systemBytes), {});
}
