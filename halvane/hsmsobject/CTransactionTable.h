#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <set>

#include "halvane/commonfunc/timer/CLoopTimerUser.h"
#include "halvane/hsmsobject/CReplyTable.h"
#include "halvane/hsmsobject/CWaiterTable.h"
#include "platform/Event.h"
#include "runtime/CMyString.h"

// The open transactions of one engine object, by system bytes: each with its
// kind (the SType of the request: 0 for a data message, else the control
// request) and the connection it was opened on, its T3 deadline in the
// process timer, and for a synchronous one its waiter and stored reply.
//
// A reply matches a transaction only when its kind answers the request (a
// data reply a data message, Select.rsp a Select.req, ...) and it arrived on
// the transaction's connection. Removing the deadline decides a transaction:
// of expiry, reply, Reject.req and the end of the connection only the first
// to remove it acts. When a connection ends, its transactions end with it:
// a waiting synchronous sender wakes at once, and no later reply can match.
// Only the transactions opened while no session was reported yet are carried
// into the session that comes up next: the transport may have attached that
// session's socket before it reported it, so their messages may already have
// gone out on it.
//
// Threads: senders (user threads, the dispatcher, the linktest thread, the
// receive thread for Select.req) open and close transactions; the receive
// thread matches replies; the dispatcher cancels on Reject.req; the
// transport's state threads and the releasing thread end connections.
// Lock: m_lock guards every member and is held across each whole step
// (taken before the timer's own lock); waiter events are set only after it
// is released, so that the woken sender does not block on it at once.
class CTransactionTable {
public:
    enum class Match {
        None,      // no open transaction of that kind on that connection: drop or deliver
        ToWaiter,  // handed to the waiting synchronous sender
        Async,     // ended an asynchronous transaction: dispatch the reply
    };
    enum class Outcome { Answered, TimedOut, Rejected, ConnectionEnded };
    // What began a connection.
    enum class Link {
        Unknown,  // nothing reported yet: a send goes to whatever the transport has
        Up,       // "state_Connect"
        Down,     // any other transport state, or the engine's release
    };

    explicit CTransactionTable(CLoopTimerUser& timer) : m_timer(timer) {}
    CTransactionTable(const CTransactionTable&) = delete;
    CTransactionTable& operator=(const CTransactionTable&) = delete;

    // A new connection (every transport state is one); the transactions of
    // earlier ones end, except that a connection coming up takes over those
    // of the one before it when that was not up. While the link is down a
    // synchronous transaction cannot be opened.
    void NewConnection(uint64_t connection, Link link);

    // An asynchronous transaction: a deadline without event, armed before
    // the message leaves so that its reply always finds it. Returns a token
    // for Abort and the connection its message must be written on.
    struct Async {
        uint64_t token = 0;
        uint64_t connection = 0;
    };
    Async OpenAsync(uint32_t systemBytes, uint8_t kind, int timeoutMs);
    // Its send failed: the transaction is gone again.
    void Abort(uint32_t systemBytes, uint64_t token);

    // A synchronous transaction. False when no session is connected (nothing
    // is opened). Both events must live until CloseSync has returned. Its
    // message must be written on sync->connection only.
    struct Sync {
        uint64_t token = 0;
        uint64_t connection = 0;
        bool waiterRegistered = false;
    };
    bool OpenSync(uint32_t systemBytes, uint8_t kind, int timeoutMs,
                  platform::ManualResetEvent* timeoutEvent, platform::ManualResetEvent* replyEvent,
                  Sync* sync);
    // After its wait, whatever ended it: the deadline, the waiter and any
    // stored reply are gone on return, so a later transaction with the same
    // system bytes starts clean. frame receives the reply when answered.
    Outcome CloseSync(uint32_t systemBytes, const Sync& sync,
                      platform::ManualResetEvent& replyEvent, CMyString* frame);

    // A received reply of that kind on that connection.
    Match MatchReply(uint32_t systemBytes, uint8_t kind, uint64_t connection,
                     const CMyString& frame);
    // A Reject.req: the waiting sender wakes and its transaction ends unanswered.
    void Cancel(uint32_t systemBytes);

    bool IsPending(uint32_t systemBytes) const { return m_timer.IsPending(systemBytes); }

private:
    struct Entry {
        uint8_t kind;
        uint64_t connection;
        uint64_t token;
    };
    void EraseIf(uint32_t systemBytes, uint64_t token);
    // Forgets the asynchronous transactions whose deadline has passed: the
    // timer tells nobody, and no reply can match them any more.
    void DropExpiredAsync();

    CLoopTimerUser& m_timer;
    std::mutex m_lock;
    std::map<uint32_t, Entry> m_entries;
    CWaiterTable m_waiterTable;
    CReplyTable m_replyTable;
    std::set<uint32_t> m_ended;  // waiters woken because their connection ended
    // Asynchronous transactions (system bytes, token) in the order opened;
    // they share T3, so they expire in this order.
    std::deque<std::pair<uint32_t, uint64_t>> m_asyncOrder;
    uint64_t m_nConnection = 0;
    Link m_link = Link::Unknown;
    uint64_t m_nNextToken = 1;
};
