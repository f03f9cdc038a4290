#pragma once

#include <condition_variable>
#include <map>
#include <mutex>

#include "kest/CKestExport.h"

// The place of the one Kest interface object (g_pKestInterface) and the count
// of the calls that use it, so that a release never pulls an object from
// under a call and never holds anything a call waits for.
//
// Threads: the window thread borrows the object for each handle call and, in
// Create, installs a new one; it is the only thread that installs. It also
// takes the object away (Release, or a close, which hands it to a close
// worker); the releasing thread then, holding nothing, waits until every
// borrowed use of it is returned and calls Kest's Release itself. Dispatcher
// threads waiting for the window thread in a callback therefore never wait
// for a lock the releasing thread holds. m_mutex guards g_pKestInterface,
// m_uses and m_releasing; it is held only for these few steps, never across
// a call into Kest.
class CKestInterfaceSlot
{
public:
    CKestInterfaceSlot() = default;
    CKestInterfaceSlot(const CKestInterfaceSlot&) = delete;
    CKestInterfaceSlot& operator=(const CKestInterfaceSlot&) = delete;

    // The object for one call, or null; a non-null one counts as in use
    // until it is given back with Return.
    CKestExport* Borrow();
    void Return(const CKestExport* object);

    // The object in place now, or null.
    CKestExport* Current();
    // Puts an object in place (Create, while none is).
    void Install(CKestExport* object);

    // Takes the object away, so that later calls find none. The caller then
    // calls ReleaseTaken with it: until that returns, a release is running.
    CKestExport* Take();
    // Waits until no call uses the object any more, then calls its Release.
    void ReleaseTaken(CKestExport* object);
    // Puts a taken object back in place when it cannot be released after
    // all (no thread to release it on). False, and the object stays taken,
    // when another object is in place by now.
    bool PutBack(CKestExport* object);

    // Waits until no release is running. False when an object is still in
    // place or still used, so its library must stay loaded.
    bool WaitUntilNoObject();

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<const CKestExport*, int> m_uses;  // calls running per object
    int m_releasing = 0;                        // taken objects not yet released
};

// Both defined beside the other binding objects, in KestBinding.cpp.
extern CKestInterfaceSlot g_kestSlot;
extern CKestExport* g_pKestInterface;  // guarded by g_kestSlot

// One call on the shared object: borrows it for the length of a scope.
class CKestCall
{
public:
    CKestCall() : m_object(g_kestSlot.Borrow()) {}
    ~CKestCall()
    {
        if (m_object != nullptr)
            g_kestSlot.Return(m_object);
    }
    CKestCall(const CKestCall&) = delete;
    CKestCall& operator=(const CKestCall&) = delete;

    explicit operator bool() const { return m_object != nullptr; }
    CKestExport* operator->() const { return m_object; }

private:
    CKestExport* const m_object;
};
