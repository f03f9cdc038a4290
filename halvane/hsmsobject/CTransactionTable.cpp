/*
 * Keeps open transactions by system bytes in m_entries, each with its connection and a token that
 * tells a reused key apart. Removing a transaction's timer decides it: MatchReply and Cancel act
 * only when their RemoveTimer succeeds, and CloseSync cleans whatever is left. A synchronous
 * sender's event sits in m_waiterTable; whoever takes it first stores any reply in m_replyTable,
 * then sets the event after m_lock is released. Asynchronous entries have no event, so
 * DropExpiredAsync purges them in opening order on each OpenAsync.
 */
#include "halvane/hsmsobject/CTransactionTable.h"

#include <vector>

void CTransactionTable::NewConnection(uint64_t connection, Link link)
{
    std::vector<platform::ManualResetEvent*> woken;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // A message sent while no session was reported has gone out on the
        // session that comes up now, if on any: its reply comes on this one.
        const bool takeOver = link == Link::Up && m_link != Link::Up;
        const uint64_t previous = m_nConnection;
        m_nConnection = connection;
        m_link = link;
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            const uint32_t systemBytes = it->first;
            if (takeOver && it->second.connection == previous)
                it->second.connection = connection;
            // Entries on the new connection number or above stay; those below it end.
            if (it->second.connection >= connection) {
                ++it;
                continue;
            }
            m_timer.RemoveTimer(systemBytes);
            platform::ManualResetEvent* event = nullptr;
            // A synchronous waiter keeps its entry so that CloseSync can report ConnectionEnded
            // through m_ended. Entries without a waiter are erased here.
            if (m_waiterTable.Take(systemBytes, &event) && event != nullptr) {
                // Its sender erases the entry in CloseSync.
                m_ended.insert(systemBytes);
                woken.push_back(event);
                ++it;
            } else {
                it = m_entries.erase(it);
            }
        }
    }
    for (platform::ManualResetEvent* event : woken)
        event->Set();
}

CTransactionTable::Async CTransactionTable::OpenAsync(uint32_t systemBytes, uint8_t kind,
                                                      int timeoutMs)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Purging before inserting keeps m_entries from growing with expired asynchronous entries
    // whose deadline told nobody.
    DropExpiredAsync();
    const uint64_t token = m_nNextToken++;
    // This overwrites any entry with the same system bytes; the fresh token makes a later Abort or
    // EraseIf meant for the older one do nothing.
    m_entries[systemBytes] = Entry{kind, m_nConnection, token};
    m_timer.AddTimer(systemBytes, timeoutMs, nullptr);
    m_asyncOrder.emplace_back(systemBytes, token);
    return Async{token, m_nConnection};
}

void CTransactionTable::Abort(uint32_t systemBytes, uint64_t token)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // The token check keeps a failed send from erasing a newer transaction that reused the system
    // bytes.
    auto it = m_entries.find(systemBytes);
    if (it == m_entries.end() || it->second.token != token)
        return;
    m_timer.RemoveTimer(systemBytes);
    m_entries.erase(it);
}

bool CTransactionTable::OpenSync(uint32_t systemBytes, uint8_t kind, int timeoutMs,
                                 platform::ManualResetEvent* timeoutEvent,
                                 platform::ManualResetEvent* replyEvent, Sync* sync)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Unknown still opens, since the message may go out on whatever the transport has attached.
    if (m_link == Link::Down)
        return false;
    sync->token = m_nNextToken++;
    sync->connection = m_nConnection;
    m_entries[systemBytes] = Entry{kind, m_nConnection, sync->token};
    m_timer.AddTimer(systemBytes, timeoutMs, timeoutEvent);
    // A failed Add (a null event or a key already waiting) leaves waiterRegistered false, so
    // CloseSync will not wait for a Set that never comes.
    sync->waiterRegistered = m_waiterTable.Add(systemBytes, replyEvent);
    return true;
}

CTransactionTable::Outcome CTransactionTable::CloseSync(uint32_t systemBytes, const Sync& sync,
                                                        platform::ManualResetEvent& replyEvent,
                                                        CMyString* frame)
{
    // After RemoveTimer the timer holds no pointer to the timeout event. The
    // waiter is taken either here, and then nobody sets replyEvent, or by a
    // reply, a Reject.req or the connection's end, which set it right after
    // releasing m_lock: then this frame must wait for that Set.
    bool answered = false;
    bool ended = false;
    bool takenByOther = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_timer.RemoveTimer(systemBytes);
        platform::ManualResetEvent* own = nullptr;
        // A registered waiter that is already gone was taken by a reply, Cancel or NewConnection,
        // each of which sets replyEvent only after releasing m_lock.
        takenByOther = sync.waiterRegistered && !m_waiterTable.Take(systemBytes, &own);
        answered = m_replyTable.Take(systemBytes, frame);
        ended = m_ended.erase(systemBytes) > 0;
        EraseIf(systemBytes, sync.token);
    }
    if (takenByOther)
        replyEvent.Wait(-1);
    if (answered)
        return Outcome::Answered;
    if (ended)
        return Outcome::ConnectionEnded;
    // With no stored reply and no ended connection, a set event can only come from Cancel
    // (Reject.req); otherwise the wait ended with no Set.
    return replyEvent.IsSet() ? Outcome::Rejected : Outcome::TimedOut;
}

CTransactionTable::Match CTransactionTable::MatchReply(uint32_t systemBytes, uint8_t kind,
                                                       uint64_t connection,
                                                       const CMyString& frame)
{
    platform::ManualResetEvent* event = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto it = m_entries.find(systemBytes);
        if (it == m_entries.end() || it->second.kind != kind ||
            it->second.connection != connection)
            return Match::None;
        if (!m_timer.RemoveTimer(systemBytes)) {
            m_entries.erase(it);  // expired: stale
            return Match::None;
        }
        if (!m_waiterTable.Take(systemBytes, &event) || event == nullptr) {
            m_entries.erase(it);
            return Match::Async;
        }
        // The reply is stored before the event is set, so the woken sender finds it in CloseSync.
        m_replyTable.Put(systemBytes, frame);
    }
    event->Set();
    return Match::ToWaiter;
}

void CTransactionTable::Cancel(uint32_t systemBytes)
{
    platform::ManualResetEvent* event = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_timer.RemoveTimer(systemBytes))
            return;
        // An asynchronous transaction is simply dropped. A synchronous one keeps its entry for
        // CloseSync, which reads a set event without a reply as Rejected.
        if (!m_waiterTable.Take(systemBytes, &event) || event == nullptr) {
            m_entries.erase(systemBytes);
            return;
        }
    }
    event->Set();
}

void CTransactionTable::EraseIf(uint32_t systemBytes, uint64_t token)
{
    auto it = m_entries.find(systemBytes);
    if (it != m_entries.end() && it->second.token == token)
        m_entries.erase(it);
}

void CTransactionTable::DropExpiredAsync()
{
    while (!m_asyncOrder.empty()) {
        const auto [systemBytes, token] = m_asyncOrder.front();
        auto it = m_entries.find(systemBytes);
        const bool open = it != m_entries.end() && it->second.token == token;
        // Entries are queued in opening order and share T3, so the first one still pending stops
        // the purge.
        if (open && m_timer.IsPending(systemBytes))
            return;
        if (open)
            m_entries.erase(it);
        m_asyncOrder.pop_front();
    }
}
