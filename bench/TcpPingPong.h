#pragma once

// Plain TCP between two threads of this process over 127.0.0.1, with the
// HSMS frame sizes and nothing else: a 4-byte length, a 10-byte header and
// a body. The echo thread answers every request frame with one reply frame.
// It is the floor an HSMS stack is measured against.
//
// Threads: the benchmark thread calls everything; the echo thread only
// reads and writes m_server. The destructor shuts the client socket down,
// which ends the echo thread, and joins it.

#include <cstddef>
#include <thread>
#include <vector>

#include "bench/UniqueFd.h"

class TcpPingPong {
public:
    // Throws std::runtime_error when the connection cannot be made.
    TcpPingPong(std::size_t requestBody, std::size_t replyBody);
    ~TcpPingPong();
    TcpPingPong(const TcpPingPong&) = delete;
    TcpPingPong& operator=(const TcpPingPong&) = delete;

    bool SendRequest();
    bool ReceiveReply();
    bool RoundTrip() { return SendRequest() && ReceiveReply(); }

private:
    void Echo();

    std::vector<unsigned char> m_request;  // whole frame, length included
    std::vector<unsigned char> m_reply;
    std::vector<unsigned char> m_replyIn;  // the client's receive buffer
    UniqueFd m_client;
    UniqueFd m_server;
    std::thread m_echo;
};
