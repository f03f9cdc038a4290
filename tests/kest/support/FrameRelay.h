#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/kest/support/Mailbox.h"

// One HSMS frame as the relay saw it pass.
struct RelayFrame {
    bool fromClient = false;        // client -> target
    std::vector<uint8_t> header;    // the 10 header bytes
    std::vector<uint8_t> body;

    int SessionId() const { return header[0] << 8 | header[1]; }
    int Stream() const { return header[2] & 0x7F; }
    bool Wbit() const { return (header[2] & 0x80) != 0; }
    int Function() const { return header[3]; }
    int SType() const { return header[5]; }
    bool IsData() const { return SType() == 0; }
};

// A loopback TCP relay between one client (an active engine) and a target
// port (a passive engine): it forwards every byte unchanged and records
// every frame, so a test sees what went over the wire in both directions.
//
// Threads: the accept thread accepts one client, connects to the target and
// pumps client -> target; a second thread pumps target -> client. m_fdLock
// guards the three descriptors; the destructor shuts them down to wake the
// threads, joins them, then closes.
class FrameRelay {
public:
    explicit FrameRelay(int targetPort);
    ~FrameRelay();
    FrameRelay(const FrameRelay&) = delete;
    FrameRelay& operator=(const FrameRelay&) = delete;

    int Port() const { return m_port; }
    Mailbox<RelayFrame>& Frames() { return m_frames; }

private:
    void AcceptThread();
    void Pump(int from, int to, bool fromClient);

    const int m_targetPort;
    int m_port = 0;
    std::mutex m_fdLock;
    int m_listener = -1;
    int m_client = -1;
    int m_target = -1;
    std::atomic<bool> m_stopping{false};
    std::thread m_accept;
    std::thread m_down;
    Mailbox<RelayFrame> m_frames;
};

// A loopback port that was free a moment ago.
int FreeLoopbackPort();
