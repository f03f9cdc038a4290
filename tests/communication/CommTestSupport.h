#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "communication/CommEventProc.h"
#include "communication/START_PARAM.h"

namespace commtest {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

// Every wait in these tests is bounded by one of these.
constexpr int kShortMs = 300;
constexpr int kWaitMs = 5000;

struct ReceivedFrame {
    Bytes header;
    Bytes body;
    int length = 0;
    bool bodyPointerValid = false;
};

// Records what a transport or session reports; its Callback is a
// CommEventProc with the recorder as user pointer.
class EventRecorder {
public:
    static void Callback(const char* name, const void* param1, const void* param2, int length,
                         void* user);

    std::vector<std::string> States() const;
    std::vector<ReceivedFrame> Frames() const;
    int CountState(const std::string& state) const;
    size_t FrameCount() const;
    // Waits until pred() holds (checked under the recorder's lock).
    bool WaitUntil(const std::function<bool()>& pred, int timeoutMs = kWaitMs) const;
    bool WaitForState(const std::string& state, int count = 1, int timeoutMs = kWaitMs) const;
    bool WaitForFrames(size_t count, int timeoutMs = kWaitMs) const;
    // Called on every event, outside the recorder's lock (may be empty).
    void SetHook(std::function<void(const char* name, const void* param2)> hook);

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<std::string> m_states;
    std::vector<ReceivedFrame> m_frames;
    std::function<void(const char*, const void*)> m_hook;
};

// A frame as a peer writes it: big-endian length, header, body.
Bytes MakeWireFrame(const Bytes& header, const Bytes& body);
Bytes MakeHeader(uint8_t seed);
Bytes MakeBody(size_t size, uint8_t seed);

START_PARAM MakeParam(bool passive, int port);

// Loopback sockets. All descriptors are plain ints the caller closes.
int ListenLoopback(int backlog, uint16_t* port);
uint16_t FreePort();  // a port that was free a moment ago
// receiveBuffer > 0 makes the peer's receive buffer small, so that a
// sender blocks in the middle of a frame.
int ConnectLoopback(uint16_t port, int timeoutMs = kWaitMs, int receiveBuffer = 0);
bool WriteAll(int fd, const void* data, size_t size);
bool ReadExactly(int fd, void* data, size_t size, int timeoutMs = kWaitMs);
// Reads one wire frame and returns what followed the length (header + body).
std::optional<Bytes> ReadWireFrame(int fd, int timeoutMs = kWaitMs);
// True when the peer closed or reset the connection within the time.
bool WaitPeerClosed(int fd, int timeoutMs = kWaitMs);
// Accepts one connection, waiting at most timeoutMs; -1 on time-out.
int AcceptWithin(int listener, int timeoutMs = kWaitMs);
void CloseFd(int& fd);

// The number of open descriptors of this process.
int CountOpenFds();

int64_t ElapsedMs(Clock::time_point since);

// Polls until pred() holds; false when it still does not after timeoutMs.
bool Eventually(const std::function<bool()>& pred, int timeoutMs = kWaitMs);

// Runs fn and returns how long it took in ms. A call still running after
// hangMs is a hang: the program then stops with a message rather than wait.
int64_t RunTimed(const std::function<void()>& fn, int hangMs = 10000);

}  // namespace commtest
