#pragma once

#include <cstdint>
#include <map>

#include "platform/Event.h"
#include "runtime/vCritical.h"

// Synchronous senders waiting for a reply, by system bytes. The event
// belongs to the waiting thread; the table only hands it to whoever matches
// the reply. Any thread; m_lock guards m_waiters for one operation at a time.
class CWaiterTable {
public:
    CWaiterTable() = default;
    CWaiterTable(const CWaiterTable&) = delete;
    CWaiterTable& operator=(const CWaiterTable&) = delete;

    // A null event registers nothing; a present key keeps its first event.
    // True when the event was registered.
    bool Add(uint32_t systemBytes, platform::ManualResetEvent* event);
    // Hands out and forgets the event of that key; false when none waits.
    bool Take(uint32_t systemBytes, platform::ManualResetEvent** event);
    void Remove(uint32_t systemBytes);

private:
    std::map<uint32_t, platform::ManualResetEvent*> m_waiters;
    vCritical m_lock;
};
