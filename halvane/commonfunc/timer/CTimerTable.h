#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "halvane/commonfunc/timer/TIMER_EVENT.h"
#include "runtime/vCritical.h"

// The deadlines of the process timer and the users allowed to register them.
// Expiry is a plain function of "now", so it runs the same on the timer's
// thread and in a test. Any thread; m_timerLock guards every member, and
// events are set while it is held, so expiry and removal of one deadline
// never both succeed.
class CTimerTable {
public:
    // Key inside a due group: by id first, so that one due tick expires in
    // order of id, then by serial.
    using GroupKey = std::pair<uint32_t, uint64_t>;
    // Key of the id map: (serial, id).
    using TimerKey = std::pair<uint64_t, uint32_t>;

    CTimerTable() = default;
    CTimerTable(const CTimerTable&) = delete;
    CTimerTable& operator=(const CTimerTable&) = delete;

    // False when the serial is already a user (AddUser) or is none (RemoveUser).
    bool AddUser(uint64_t serial);
    // Also forgets every deadline of that user.
    bool RemoveUser(uint64_t serial);

    // Registers a deadline. False, registering nothing, when its serial is no
    // user or its (serial, id) is already pending (the earlier one stays).
    bool Add(const TIMER_EVENT& timer);
    // True when the deadline was pending. Its due group may stay behind empty
    // until its tick has passed.
    bool Remove(uint64_t serial, uint32_t id);
    bool IsPending(uint64_t serial, uint32_t id) const;

    // Expires every deadline whose due tick is earlier than now, earliest
    // first, one due tick in order of id: removes it and sets its event, and
    // appends it to *expired when given. True while deadlines or due groups
    // are left, so that the caller keeps polling.
    bool Expire(uint64_t now, std::vector<TIMER_EVENT>* expired = nullptr);

    size_t PendingCount() const;
    size_t GroupCount() const;

private:
    mutable vCritical m_timerLock;
    std::map<uint64_t, std::map<GroupKey, TIMER_EVENT>> m_mapDueTimers;
    std::map<TimerKey, TIMER_EVENT> m_mapTimers;
    std::set<uint64_t> m_users;
};
