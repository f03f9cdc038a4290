#pragma once

#include <sys/types.h>

#include <cstdint>

#include "communication/connectmanage/CSendTurn.h"
#include "platform/WriteWhole.h"

#include "runtime/vCritical.h"

// The connected descriptor of one session and its one owner. The object
// serves one session after the other: a frame is written only on the socket
// that was attached when its send began, never on a later one.
//
// Threads: the session's receive thread calls Receive and, at the session's
// end, Close; any number of threads call SendFrame; the thread that stops
// the session calls Shutdown. Only Close releases the descriptor, and it
// first shuts the socket down (so a blocked send or recv returns) and then
// waits for the sender inside SendFrame: a descriptor is never closed, and
// its number never reused, under a thread that still writes to it.
//
// Locks: m_sendTurn is held for a whole frame (a length and its frame are
// never split) and by Close; a sender with a total limit waits for it no
// longer than that; m_fdLock guards m_fd and is held around every
// shutdown and close, and m_nSession (which counts every Attach and Close).
// Order: m_sendTurn before m_fdLock.
class CDataSocket {
public:
    CDataSocket() = default;
    CDataSocket(const CDataSocket&) = delete;
    CDataSocket& operator=(const CDataSocket&) = delete;
    ~CDataSocket() { Close(); }

    // Takes ownership of a connected socket (closing one still held).
    void Attach(int fd);
    // One recv, EINTR retried: bytes read, 0 when the peer closed, -1 on an
    // error or with no socket.
    ssize_t Receive(void* buffer, size_t length);
    // Writes the 4-byte big-endian length and the len bytes whole.
    // 0, or COMM_ERR_SEND (nothing or not all was written, or no socket;
    // nothing when the socket attached at the call has been closed by the
    // time the earlier frames are written).
    // The wait for earlier frames counts against limits.totalMs. A frame
    // that makes no progress for limits.stallMs, or that is cut short by
    // the total limit, shuts the socket down: the session ends.
    int SendFrame(const void* data, int len, platform::SendLimits limits = {});
    // Wakes every thread blocked on the socket; the descriptor stays held.
    void Shutdown();
    void Close();

private:
    int Descriptor();
    uint64_t Session();
    // The descriptor while `session` is still the one attached, else -1.
    int DescriptorOf(uint64_t session);

    CSendTurn m_sendTurn;
    vCritical m_fdLock;
    int m_fd = -1;
    uint64_t m_nSession = 0;
};
