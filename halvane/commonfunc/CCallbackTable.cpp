/*
 * A registry of callbacks keyed by event name, guarded by m_lock. Every method ignores a null
 * name. Add keeps the first entry for a name, Find copies an entry out under the lock, and Remove
 * erases one.
 */
#include "halvane/commonfunc/CCallbackTable.h"

#include "runtime/vAutoLock.h"

void CCallbackTable::Add(const char* name, HsmsEventProc fn, void* user)
{
    if (name == nullptr)
        return;
    vAutoLock guard(&m_lock);
    // try_emplace leaves an existing entry untouched, so a second Add under the same name changes
    // nothing until Remove.
    m_procs.try_emplace(name, WheneveProcObject{fn, user});
}

bool CCallbackTable::Find(const char* name, HsmsEventProc* outFn, void** outUser)
{
    if (name == nullptr)
        return false;
    vAutoLock guard(&m_lock);
    const auto found = m_procs.find(name);
    // Both outputs are written even for a missing name, from a default entry; an entry stored with
    // a null fn also answers false.
    const WheneveProcObject proc = found != m_procs.end() ? found->second : WheneveProcObject{};
    *outFn = proc.fn;
    *outUser = proc.user;
    return proc.fn != nullptr;
}

void CCallbackTable::Remove(const char* name)
{
    if (name == nullptr)
        return;
    vAutoLock guard(&m_lock);
    m_procs.erase(name);
}
