/*
 * Delivers state reports one at a time. The first caller to find none running runs Run, which also
 * drains every entry queued meanwhile. Later callers only queue and return.
 */
#include "halvane/hsmsobject/CStateReports.h"

#include <utility>

CStateReports::Entry CStateReports::MakeEntry(const char* text, std::string state)
{
    Entry entry;
    // hasText keeps null apart from an empty text, so the user gets null back exactly when null
    // came in.
    entry.hasText = text != nullptr;
    if (text != nullptr)
        entry.text = text;
    entry.state = std::move(state);
    return entry;
}

void CStateReports::Report(const char* text, std::string state)
{
    Entry entry = MakeEntry(text, std::move(state));
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_bRunning) {
            m_pending.push_back(std::move(entry));
            return;
        }
        m_bRunning = true;
    }
    Run(std::move(entry));
}

bool CStateReports::ReportWhen(const std::function<bool()>& admit, std::string state)
{
    Entry entry = MakeEntry(nullptr, std::move(state));
    {
        std::unique_lock<std::mutex> guard(m_lock);
        // After this wait m_bRunning is false, which Run leaves only with m_pending empty, so
        // admit is asked with no queued report that could still come first.
        m_idle.wait(guard, [this] { return !m_bRunning; });
        if (!admit())
            return false;
        m_bRunning = true;
    }
    Run(std::move(entry));
    return true;
}

void CStateReports::Run(Entry entry)
{
    for (;;) {
        // The user's callback runs behind a catch-all of its own; nothing
        // may leave this loop with m_bRunning still set.
        try {
            m_deliver(entry.hasText ? entry.text.c_str() : nullptr, entry.state);
        } catch (...) {
        }
        {
            std::lock_guard<std::mutex> guard(m_lock);
            // m_bRunning is cleared under the same lock that Report checks, so an entry pushed
            // just before is taken here and none is stranded.
            if (m_pending.empty()) {
                m_bRunning = false;
                break;
            }
            entry = std::move(m_pending.front());
            m_pending.pop_front();
        }
    }
    m_idle.notify_all();
}
