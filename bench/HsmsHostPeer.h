#pragma once

// A host written by hand on a raw loopback socket, as the active side of one
// HSMS session: it selects, sends data messages of any size and notes when
// each frame the other side sends has come in whole. It answers Linktest.req
// and reads and drops every body (a message of megabytes costs it no copy).
//
// Threads: the owner's thread calls everything but the reader, which runs on
// a thread of its own from the constructor to the destructor. m_lock guards
// m_frames; m_sendLock keeps whole the frames the two threads write.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "UniqueFd.h"

class HsmsHostPeer
{
public:
    using Clock = std::chrono::steady_clock;

    // A frame the other side sent: its header and when its last byte came.
    struct Frame
    {
        int stream = 0;
        int function = 0;
        bool wbit = false;
        int sType = 0;
        uint32_t systemBytes = 0;
        size_t bodyBytes = 0;
        Clock::time_point whole;
    };

    explicit HsmsHostPeer(int port);
    ~HsmsHostPeer();
    HsmsHostPeer(const HsmsHostPeer&) = delete;
    HsmsHostPeer& operator=(const HsmsHostPeer&) = delete;

    bool Connected() const { return m_socket.Valid(); }

    // Sends Select.req; true once Select.rsp came (call Selected to wait).
    bool SendSelect();
    bool Selected() const;

    // Sends one data message whose body is `body` (SECS-II bytes); returns
    // when the last byte was handed to the socket, or none when the frame
    // did not go out whole.
    std::optional<Clock::time_point> SendData(int stream, int function, bool wbit,
                                              uint32_t systemBytes,
                                              const std::vector<uint8_t>& body);

    // The first data frame of that stream and function that came whole, if
    // one came; never waits.
    std::optional<Frame> FindData(int stream, int function) const;

private:
    void Read();
    bool ReadExactly(uint8_t* into, size_t bytes);
    bool SkipBody(size_t bytes);
    bool SendFrame(const std::vector<uint8_t>& header, const std::vector<uint8_t>& body);
    void Answer(const Frame& frame);

    UniqueFd m_socket;
    mutable std::mutex m_lock;
    std::vector<Frame> m_frames;
    std::mutex m_sendLock;
    std::thread m_reader;
};
