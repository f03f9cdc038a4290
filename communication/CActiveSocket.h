#pragma once

#include <netinet/in.h>

#include <thread>

#include "communication/CKestSocket.h"

// The connecting side: its connect thread connects to the peer, serves the
// session, and tries again 1000 ms after every failed attempt or ended
// session, until Stop. Failed attempts are reported to nobody.
//
// Threads: Start and Stop run on the caller's thread (under m_startLock);
// the connect thread runs ConnectLoop. m_addr is written by Start before the
// thread exists; m_thread is touched only under m_startLock.
class CActiveSocket : public CKestSocket {
public:
    static constexpr int kReconnectDelayMs = 1000;

    CActiveSocket() = default;
    ~CActiveSocket() override;

    // 0; COMM_ERR_NO_SOCKET_OBJECT when the connect thread (or its stop
    // event) cannot be created, leaving nothing running.
    int Start(const START_PARAM* param) override;
    // Interrupts a connect in progress at once.
    void Stop() override;

private:
    void ConnectLoop();
    // One attempt: a connected socket, or none when it failed or Stop came.
    CSocketFd Connect() const;

    sockaddr_in m_addr{};
    std::thread m_thread;
};
