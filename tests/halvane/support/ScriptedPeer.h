#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// A raw-socket HSMS peer on loopback for tests: it listens or connects,
// writes frames (alone or several in one write) and reads frames with a time
// limit. Every frame it writes or reads is recorded with its direction, so a
// test can hand the exchange to an outside decoder. One thread uses it.
class ScriptedPeer {
public:
    struct Record {
        bool fromPeer;
        std::vector<uint8_t> frame;  // header and body, without the length
    };

    ScriptedPeer() = default;
    ~ScriptedPeer();
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

    // A small receive buffer for the sockets made from now on (a peer that
    // soon stops taking bytes).
    void SetReceiveBuffer(int bytes) { m_receiveBuffer = bytes; }
    // Listens on 127.0.0.1 at a port the system picks; returns it (0 on failure).
    int Listen();
    int ListenFd() const { return m_listenFd; }
    // Accepts one connection, waiting up to timeoutMs.
    bool Accept(int timeoutMs);
    // Accepts the connection whose first frame is a Select.req, without
    // reading it; connections of other programs that happened to pick the
    // same port are closed.
    bool AcceptSelecting(int timeoutMs);
    // AcceptSelecting, then reads the Select.req (5 s) and answers it with
    // an accepting Select.rsp of the same system bytes.
    bool AcceptAndAnswerSelect(int acceptMs);
    // Connects to 127.0.0.1:port, retrying until timeoutMs has passed.
    bool Connect(int port, int timeoutMs);
    // Connects (10 s), sends a Select.req with those system bytes and reads
    // the answer (10 s): true when it is the accepting Select.rsp.
    bool ConnectAndSelect(int port, uint32_t systemBytes);
    void Adopt(int fd);
    int Fd() const { return m_fd; }
    void Close();

    // Writes each frame behind its length, all in one write.
    bool Send(const std::vector<std::vector<uint8_t>>& frames);
    bool Send(const std::vector<uint8_t>& frame)
    {
        return Send(std::vector<std::vector<uint8_t>>{frame});
    }
    // The next frame (header and body), or nothing on time-out or close.
    std::optional<std::vector<uint8_t>> Read(int timeoutMs);

    std::vector<Record> Records() const { return m_records; }

    // A port that was free a moment ago.
    static int FreePort();
    // True once nothing listens on 127.0.0.1:port any more (within timeoutMs).
    static bool PortCloses(int port, int timeoutMs);

private:
    bool ReadExactly(uint8_t* out, size_t count, int timeoutMs);

    void ApplyReceiveBuffer(int fd) const;

    int m_receiveBuffer = 0;
    int m_listenFd = -1;
    int m_fd = -1;
    std::vector<Record> m_records;
};

std::vector<uint8_t> Frame(const std::string& headerHex, const std::vector<uint8_t>& body = {});
// System bytes as Frame reads them: four hex bytes, high byte first.
std::string SbHex(uint32_t sb);
// The system bytes of a frame's header (bytes 6 to 9), high byte first.
uint32_t SystemBytesOf(const std::vector<uint8_t>& header);
