#pragma once

#include <map>
#include <string>

#include "kest/WheneveProcObject.h"
#include "runtime/vCritical.h"

namespace kest {

// The user's callbacks by event name (exact, case-sensitive); the first
// registration of a name wins. Registrations come from the user's thread,
// lookups from engine and transport threads. m_lock guards m_procs for one
// operation at a time and is never held while a callback runs.
class CCallbackTable {
public:
    CCallbackTable() = default;
    CCallbackTable(const CCallbackTable&) = delete;
    CCallbackTable& operator=(const CCallbackTable&) = delete;

    // A null name is ignored.
    void Add(const char* name, KestEventProc fn, void* user);

    // True when the name is registered with a function. A null name returns
    // false and leaves the outputs alone; an absent name sets both to null.
    bool Find(const char* name, KestEventProc* outFn, void** outUser);

private:
    std::map<std::string, WheneveProcObject> m_procs;
    vCritical m_lock;
};

}  // namespace kest
