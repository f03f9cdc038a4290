#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

// The engine's count of connections, and the rule that a frame is written
// only on the connection its send began on. Every state the transport
// reports begins a new connection; a send names the connection it belongs
// to and passes only while that one is still current. A new connection is
// counted first and then waits until every send that passed before has
// left: the transport closes a session's socket, and attaches the next one,
// only after that session's "state_Disconnect" has returned, so a send that
// passed is written on the socket of its own connection or on none (it is
// shut down by then). A send made while no session is reported goes to
// whatever socket the transport has: the one it attached for the session it
// is about to report, whose connection then takes the send's transaction
// over (CTransactionTable).
//
// Threads: senders pass (through Ticket) on any thread; the transport's
// state threads call Begin; the releasing thread calls End. m_lock guards
// m_nInside and m_bEnded; m_nConnection changes only under it and is read
// without it.
class CConnectionGate {
public:
    CConnectionGate() = default;
    CConnectionGate(const CConnectionGate&) = delete;
    CConnectionGate& operator=(const CConnectionGate&) = delete;

    uint64_t Current() const { return m_nConnection.load(); }
    // A transport state: counts a new connection, then returns once no send
    // of an earlier one is being written.
    uint64_t Begin();
    // Release: a last connection, without waiting for the sends being
    // written (closing the transport wakes them); no send passes any more.
    uint64_t End();

    // A send's right to write on its connection, held while it writes.
    class Ticket {
    public:
        Ticket(CConnectionGate& gate, uint64_t connection);
        ~Ticket();
        Ticket(const Ticket&) = delete;
        Ticket& operator=(const Ticket&) = delete;
        // False: write nothing, the connection has ended or the engine is
        // being released.
        explicit operator bool() const { return m_result == Result::Passed; }
        bool Released() const { return m_result == Result::Released; }

    private:
        friend class CConnectionGate;
        enum class Result { Passed, ConnectionEnded, Released };

        CConnectionGate& m_gate;
        Result m_result;
    };

private:
    Ticket::Result Pass(uint64_t connection);
    void Leave();

    std::mutex m_lock;
    std::condition_variable m_left;
    std::atomic<uint64_t> m_nConnection{1};
    int m_nInside = 0;
    bool m_bEnded = false;
};
