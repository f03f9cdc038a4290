#pragma once

#include <functional>
#include <map>
#include <string>

#include "runtime/vAutoLock.h"
#include "runtime/vCritical.h"

// One registration of a user callback: the function (may be null, which
// blocks the event) and the user pointer handed back on every call. Proc is
// the library's own callback type.
template <class Proc>
struct WheneveProcObjectT {
    Proc fn = nullptr;
    void* user = nullptr;
};

// User callbacks by event name (compared byte by byte, case-sensitive); the
// first registration of a name wins. The engine and Kest each build it in
// with their own callback type.
//
// Threads: registrations come from the user's thread, lookups from engine
// and transport threads. m_lock guards m_procs for one operation at a time
// and is never held while a callback runs, so a callback may register more.
template <class Proc>
class CCallbackTableT {
public:
    CCallbackTableT() = default;
    CCallbackTableT(const CCallbackTableT&) = delete;
    CCallbackTableT& operator=(const CCallbackTableT&) = delete;

    // Keeps an existing entry of that name unchanged; a null name is ignored.
    void Add(const char* name, Proc fn, void* user)
    {
        if (name == nullptr)
            return;
        vAutoLock guard(&m_lock);
        m_procs.try_emplace(name, WheneveProcObjectT<Proc>{fn, user});
    }

    // True when the name is registered with a function. A null name returns
    // false and leaves the outputs alone; an absent name sets both to null.
    bool Find(const char* name, Proc* outFn, void** outUser)
    {
        if (name == nullptr)
            return false;
        WheneveProcObjectT<Proc> entry;
        {
            vAutoLock guard(&m_lock);
            const auto found = m_procs.find(name);
            if (found != m_procs.end())
                entry = found->second;
        }
        *outFn = entry.fn;
        *outUser = entry.user;
        return entry.fn != nullptr;
    }

    void Remove(const char* name)
    {
        if (name == nullptr)
            return;
        vAutoLock guard(&m_lock);
        m_procs.erase(name);
    }

private:
    // Looked up by the caller's text as it is: no string is made per event.
    std::map<std::string, WheneveProcObjectT<Proc>, std::less<>> m_procs;
    vCritical m_lock;
};
