/*
 * Maps system bytes to a waiting sender's event under m_lock, handing each event out at most once.
 */
#include "halvane/hsmsobject/CWaiterTable.h"

#include "runtime/vAutoLock.h"

bool CWaiterTable::Add(uint32_t systemBytes, platform::ManualResetEvent* event)
{
    if (event == nullptr)
        return false;
    vAutoLock guard(&m_lock);
    // emplace reports false for a present key, so the first event stays and the caller learns that
    // its own was not registered.
    return m_waiters.emplace(systemBytes, event).second;
}

bool CWaiterTable::Take(uint32_t systemBytes, platform::ManualResetEvent** event)
{
    *event = nullptr;
    vAutoLock guard(&m_lock);
    auto it = m_waiters.find(systemBytes);
    if (it == m_waiters.end())
        return false;
    *event = it->second;
    m_waiters.erase(it);
    return true;
}

void CWaiterTable::Remove(uint32_t systemBytes)
{
    platform::ManualResetEvent* ignored = nullptr;
    Take(systemBytes, &ignored);
}
