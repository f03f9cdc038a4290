/*
 * Keeps the waiting primaries in two indexes under m_lock: m_entries by id, in delivery order, and
 * m_bySystemBytes as (system bytes, id) pairs, which list one value's messages oldest first.
 * Choose marks the chosen entry Replying so another reply skips it; Finish then forgets it, marks
 * it Refused or lets it wait again.
 */
#include "halvane/hsmsobject/CDeliveredPrimaries.h"

uint64_t CDeliveredPrimaries::Delivered(uint32_t systemBytes, uint8_t stream, uint8_t function,
                                        bool wbit, uint64_t connection)
{
    // Only an odd function with the W-bit expects a reply: S1F1 with the W-bit gets an entry,
    // while S1F2, or S1F1 without the W-bit, returns 0.
    if (!wbit || function % 2 == 0)
        return 0;
    std::lock_guard<std::mutex> guard(m_lock);
    // At the cap the lowest id, the earliest delivered, goes; a later Finish for it then finds
    // nothing.
    if (m_entries.size() >= kMaxEntries)
        Forget(m_entries.begin());
    const uint64_t id = m_nNextId++;
    m_entries.emplace(id, Entry{systemBytes, stream, function, connection, State::Waiting});
    m_bySystemBytes.emplace(systemBytes, id);
    return id;
}

CDeliveredPrimaries::CallbackScope::CallbackScope(CDeliveredPrimaries& primaries, uint64_t id,
                                                  uint32_t systemBytes, uint64_t connection)
    : m_primaries(primaries)
{
    std::lock_guard<std::mutex> guard(m_primaries.m_lock);
    m_primaries.m_inCallback = {std::this_thread::get_id(), id, systemBytes, connection};
}

CDeliveredPrimaries::CallbackScope::~CallbackScope()
{
    std::lock_guard<std::mutex> guard(m_primaries.m_lock);
    m_primaries.m_inCallback = {};
}

CDeliveredPrimaries::Choice CDeliveredPrimaries::Choose(uint32_t systemBytes, uint8_t stream,
                                                        uint8_t function)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Only a reply made on the callback's own thread, with that message's system bytes, takes this
    // path; any other reply searches for the oldest waiting one.
    if (m_inCallback.thread == std::this_thread::get_id() &&
        m_inCallback.systemBytes == systemBytes)
        return ChooseInCallback();
    return ChooseOldest(systemBytes, stream, function);
}

// The message whose callback this thread runs; answered already (or never
// expecting an answer), it still belongs to its own connection.
CDeliveredPrimaries::Choice CDeliveredPrimaries::ChooseInCallback()
{
    const auto found = m_entries.find(m_inCallback.id);
    if (found != m_entries.end()) {
        if (found->second.state == State::Waiting)
            return Take(found->first);
        if (found->second.state == State::Refused)
            return Choice{true, found->second.connection, 0};
    }
    // The entry is forgotten or being answered by another reply: not refused, sent on the callback
    // message's connection, and given no id to finish.
    return Choice{false, m_inCallback.connection, 0};
}

CDeliveredPrimaries::Choice CDeliveredPrimaries::ChooseOldest(uint32_t systemBytes,
                                                              uint8_t stream, uint8_t function)
{
    bool answeredBefore = false;
    // Pairing with id 0 starts at the first entry of these system bytes; ids rise with delivery,
    // so the loop meets the oldest first.
    for (auto it = m_bySystemBytes.lower_bound({systemBytes, 0});
         it != m_bySystemBytes.end() && it->first == systemBytes; ++it) {
        const Entry& entry = m_entries.at(it->second);
        if (!Answers(entry, stream, function))
            continue;
        if (entry.state == State::Waiting)
            return Take(it->second);
        // A refused or replying match is skipped but noted, so the reply counts as refused when no
        // waiting match follows.
        answeredBefore = true;
    }
    // Tried again after a refusal, or while the first try is on its way.
    return Choice{answeredBefore, 0, 0};
}

bool CDeliveredPrimaries::Answers(const Entry& entry, uint8_t stream, uint8_t function)
{
    if ((entry.stream & 0x7F) != (stream & 0x7F))
        return false;
    // The top bit of the stream byte is ignored; function 0 answers any, otherwise a reply F2
    // answers a primary F1.
    return function == 0 || function == static_cast<uint8_t>(entry.function + 1);
}

CDeliveredPrimaries::Choice CDeliveredPrimaries::Take(uint64_t id)
{
    Entry& entry = m_entries.at(id);
    entry.state = State::Replying;
    return Choice{false, entry.connection, id};
}

void CDeliveredPrimaries::Finish(uint64_t id, Outcome outcome)
{
    // Id 0 comes from a choice without an entry, so there is nothing to update.
    if (id == 0)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    const auto found = m_entries.find(id);
    if (found == m_entries.end())
        return;  // forgotten meanwhile
    switch (outcome) {
    case Outcome::Sent:
        Forget(found);
        break;
    case Outcome::Refused:
        found->second.state = State::Refused;
        break;
    case Outcome::Failed:
        found->second.state = State::Waiting;
        break;
    }
}

void CDeliveredPrimaries::Forget(std::map<uint64_t, Entry>::iterator entry)
{
    m_bySystemBytes.erase({entry->second.systemBytes, entry->first});
    m_entries.erase(entry);
}
