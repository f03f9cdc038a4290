#pragma once

// An HSMS peer written by hand on a raw loopback socket, as the active side:
// it sends whatever frame a test makes and reads the frames that come back.
// Reads never block, so that a test whose thread runs an event loop can wait
// with the loop running. One thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

struct RawFrame
{
    std::vector<uint8_t> header;  // 10 bytes
    std::vector<uint8_t> body;
    int Stream() const { return header[2] & 0x7F; }
    int Function() const { return header[3]; }
    int SType() const { return header[5]; }
    uint32_t SystemBytes() const
    {
        return uint32_t{header[6]} << 24 | uint32_t{header[7]} << 16 | uint32_t{header[8]} << 8 |
               header[9];
    }
};

class RawPeer
{
public:
    explicit RawPeer(int port);
    ~RawPeer();
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    bool Connected() const { return m_connected; }

    // Sends one frame; false when it was not sent whole.
    bool Send(uint16_t session, int stream, int function, bool wbit, uint8_t stype,
              uint32_t systemBytes, const std::vector<uint8_t>& body);

    // The next frame when one has come whole, else none.
    std::optional<RawFrame> TakeFrame();

    // What runs while a test waits for a frame: its event loop, or a short
    // sleep.
    using Pump = std::function<void()>;
    // The next frame, waiting at most `longest`; none when none came.
    std::optional<RawFrame> NextFrame(const Pump& pump, std::chrono::milliseconds longest);
    // Sends Select.req and waits for Select.rsp: true when it came.
    bool Select(const Pump& pump, std::chrono::milliseconds longest);

private:
    int m_fd;
    bool m_connected = false;
    std::vector<uint8_t> m_buffer;
};
