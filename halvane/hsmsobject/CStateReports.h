#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

// Hands the session's states to the user one report at a time, in the order
// they are handed in, and holds no lock while the user's callback runs.
//
// A thread that hands in a state while another report runs does not wait
// for it: the state is queued, and the thread running the report delivers
// it next, before it goes on. So a slow state callback holds up no transport
// thread, and the user never hears two states at once or out of order:
// never "state_Select" after the "state_Disconnect" of its connection, since
// a connection's end is counted before its state is handed in (see
// ReportWhen).
//
// Threads: the transport's receive, accept and stopping threads, the
// releasing thread and the dispatcher (a state's report that waited behind
// queued frames) call Report; the dispatcher calls ReportWhen. A queued
// state may thus reach the user on the dispatcher or on another of these
// threads. m_lock guards m_pending and m_bRunning and is held only to look
// at them (and across admit); m_idle is notified after it is released.
class CStateReports {
public:
    // Calls the user: text may be null.
    using Deliver = std::function<void(const char* text, const std::string& state)>;

    explicit CStateReports(Deliver deliver) : m_deliver(std::move(deliver)) {}
    CStateReports(const CStateReports&) = delete;
    CStateReports& operator=(const CStateReports&) = delete;

    // Delivers the state now, or queues it behind the report that runs.
    void Report(const char* text, std::string state);
    // Waits until no report runs, then delivers the state when admit(),
    // asked under the lock, holds. A state handed in after admit() held is
    // delivered after this one. False when it was not delivered.
    bool ReportWhen(const std::function<bool()>& admit, std::string state);

private:
    struct Entry {
        bool hasText = false;
        std::string text;
        std::string state;
    };
    static Entry MakeEntry(const char* text, std::string state);
    // Delivers entry, then every state queued meanwhile; this thread runs
    // the reports until none is left.
    void Run(Entry entry);

    const Deliver m_deliver;
    std::mutex m_lock;
    std::condition_variable m_idle;  // m_bRunning became false
    std::deque<Entry> m_pending;
    bool m_bRunning = false;
};
