#pragma once

#include <map>
#include <string>

#include "halvane/commonfunc/WheneveProcObject.h"
#include "runtime/vCritical.h"

// User callbacks by event name (compared byte by byte, case-sensitive). The
// first registration of a name wins. Registrations come from the user's
// thread, lookups from dispatcher and transport threads; m_lock guards
// m_procs for one operation only and is never held while a callback runs.
class CCallbackTable {
public:
    CCallbackTable() = default;
    CCallbackTable(const CCallbackTable&) = delete;
    CCallbackTable& operator=(const CCallbackTable&) = delete;

    // Keeps an existing entry of that name unchanged; a null name is ignored.
    void Add(const char* name, HsmsEventProc fn, void* user);

    // True when the name is registered with a function. A null name returns
    // false and leaves the outputs alone; an absent name sets both to null.
    bool Find(const char* name, HsmsEventProc* outFn, void** outUser);

    void Remove(const char* name);

private:
    std::map<std::string, WheneveProcObject> m_procs;
    vCritical m_lock;
};
