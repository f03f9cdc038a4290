/*
 * Keeps each deadline in two maps under one lock: by (serial, id) for lookup and removal, and by
 * due tick then (id, serial) for expiry in time order. Every change updates both maps, except that
 * Remove may leave an empty due group behind for Expire to drop.
 */
#include "halvane/commonfunc/timer/CTimerTable.h"

#include "runtime/vAutoLock.h"

bool CTimerTable::AddUser(uint64_t serial)
{
    vAutoLock guard(&m_timerLock);
    return m_users.insert(serial).second;
}

bool CTimerTable::RemoveUser(uint64_t serial)
{
    vAutoLock guard(&m_timerLock);
    if (m_users.erase(serial) == 0)
        return false;
    // A gone user's deadlines answer nothing any more, and their events may
    // be gone with it.
    auto first = m_mapTimers.lower_bound(TimerKey{serial, 0});
    auto last = first;
    while (last != m_mapTimers.end() && last->first.first == serial) {
        const TIMER_EVENT& timer = last->second;
        auto group = m_mapDueTimers.find(timer.due);
        if (group != m_mapDueTimers.end()) {
            group->second.erase(GroupKey{timer.id, timer.serial});
            if (group->second.empty())
                m_mapDueTimers.erase(group);
        }
        ++last;
    }
    m_mapTimers.erase(first, last);
    return true;
}

bool CTimerTable::Add(const TIMER_EVENT& timer)
{
    vAutoLock guard(&m_timerLock);
    if (m_users.count(timer.serial) == 0)
        return false;
    // try_emplace leaves an existing entry untouched, so a second Add of the same key keeps the
    // first due tick.
    if (!m_mapTimers.try_emplace(TimerKey{timer.serial, timer.id}, timer).second)
        return false;
    m_mapDueTimers[timer.due].try_emplace(GroupKey{timer.id, timer.serial}, timer);
    return true;
}

bool CTimerTable::Remove(uint64_t serial, uint32_t id)
{
    vAutoLock guard(&m_timerLock);
    const auto found = m_mapTimers.find(TimerKey{serial, id});
    if (found == m_mapTimers.end())
        return false;
    // The entry is copied before the erase because its due tick is still needed to find its group.
    const TIMER_EVENT timer = found->second;
    m_mapTimers.erase(found);
    const auto group = m_mapDueTimers.find(timer.due);
    if (group != m_mapDueTimers.end())
        group->second.erase(GroupKey{id, serial});
    return true;
}

bool CTimerTable::IsPending(uint64_t serial, uint32_t id) const
{
    vAutoLock guard(&m_timerLock);
    return m_mapTimers.count(TimerKey{serial, id}) != 0;
}

bool CTimerTable::Expire(uint64_t now, std::vector<TIMER_EVENT>* expired)
{
    vAutoLock guard(&m_timerLock);
    auto group = m_mapDueTimers.begin();
    // The comparison is strict: a deadline due at tick 1000 expires on a pass with now 1001, not
    // on one with now 1000.
    while (group != m_mapDueTimers.end() && group->first < now) {
        auto& timers = group->second;
        while (!timers.empty()) {
            const auto first = timers.begin();
            // The entry is copied because erasing below destroys what first points at.
            const TIMER_EVENT timer = first->second;
            if (expired != nullptr)
                expired->push_back(timer);  // before anything changes, should it throw
            if (timer.event != nullptr)
                timer.event->Set();
            m_mapTimers.erase(TimerKey{timer.serial, timer.id});
            timers.erase(first);
        }
        group = m_mapDueTimers.erase(group);
    }
    // Empty groups left by Remove count here too, so the thread makes one more pass, which drops
    // them.
    return !m_mapDueTimers.empty();
}

size_t CTimerTable::PendingCount() const
{
    vAutoLock guard(&m_timerLock);
    return m_mapTimers.size();
}

size_t CTimerTable::GroupCount() const
{
    vAutoLock guard(&m_timerLock);
    return m_mapDueTimers.size();
}
