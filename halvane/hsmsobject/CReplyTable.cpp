/*
 * Keeps reply frames by system bytes under m_lock until the waiting sender takes each one, exactly
 * once.
 */
#include "halvane/hsmsobject/CReplyTable.h"

#include "runtime/vAutoLock.h"

void CReplyTable::Put(uint32_t systemBytes, const CMyString& frame)
{
    vAutoLock guard(&m_lock);
    // try_emplace leaves an existing frame in place, so a duplicate reply never replaces the
    // first.
    m_replies.try_emplace(systemBytes, frame);
}

bool CReplyTable::Take(uint32_t systemBytes, CMyString* frame)
{
    vAutoLock guard(&m_lock);
    auto it = m_replies.find(systemBytes);
    if (it == m_replies.end())
        return false;
    frame->Assign(it->second);
    m_replies.erase(it);
    return true;
}
