/*
 * Stores user callbacks by event name, keeping the first registration, and finds one by copying
 * its entry out under m_lock, so no lock is held once Find returns.
 */
#include "kest/CCallbackTable.h"

#include "runtime/vAutoLock.h"

namespace kest {

void CCallbackTable::Add(const char* name, KestEventProc fn, void* user)
{
    if (name == nullptr)
        return;
    vAutoLock guard(&m_lock, 0);
    m_procs.try_emplace(name, WheneveProcObject{fn, user});
}

bool CCallbackTable::Find(const char* name, KestEventProc* outFn, void** outUser)
{
    if (name == nullptr)
        return false;
    WheneveProcObject entry;
    {
        vAutoLock guard(&m_lock, 0);
        const auto it = m_procs.find(name);
        if (it != m_procs.end())
            entry = it->second;
    }
    *outFn = entry.fn;
    *outUser = entry.user;
    // A name registered with a null function also counts as not found.
    return entry.fn != nullptr;
}

}  // namespace kest
