#pragma once

#include <thread>

#include "communication/CKestSocket.h"
#include "communication/CSocketFd.h"

// The listening side: listens on any address (backlog 1), raises
// "state_Listen" once per Start and serves one peer session at a time; a
// peer that comes meanwhile waits in the backlog.
//
// Threads: Start and Stop run on the caller's thread (under m_startLock);
// the accept thread runs AcceptThread. m_listen is opened by Start before
// the thread exists and closed by Stop after it has been joined, so the
// accept thread always holds a valid descriptor; Stop only shuts it down
// to wake a pending accept.
class CPassiveSocket : public CKestSocket {
public:
    CPassiveSocket() = default;
    ~CPassiveSocket() override;

    // 0, COMM_ERR_SOCKET, COMM_ERR_BIND, COMM_ERR_LISTEN, COMM_ERR_ADDRESS_IN_USE,
    // or COMM_ERR_NO_SOCKET_OBJECT when the accept thread cannot be created.
    // A failed Start leaves nothing open and nothing running.
    int Start(const START_PARAM* param) override;
    void Stop() override;

private:
    int OpenListener(int port);
    void AcceptThread();

    CSocketFd m_listen;
    std::thread m_thread;
};
