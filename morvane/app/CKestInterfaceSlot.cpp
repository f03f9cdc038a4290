/*
 * Counts the borrowed uses of the shared Kest object per pointer and coordinates its release.
 * Borrow and Return bracket each call. Take empties g_pKestInterface and marks a release as
 * running. ReleaseTaken waits until that pointer's uses drain, then calls Release with no lock
 * held. PutBack, or the end of ReleaseTaken, closes the running release, and WaitUntilNoObject
 * waits for that. Each member holds m_mutex only briefly, never across Release, and signals
 * m_changed whenever a count falls or a release ends.
 */
#include "morvane/app/CKestInterfaceSlot.h"

CKestExport* CKestInterfaceSlot::Borrow()
{
    std::lock_guard guard(m_mutex);
    if (g_pKestInterface != nullptr)
        ++m_uses[g_pKestInterface];
    return g_pKestInterface;
}

void CKestInterfaceSlot::Return(const CKestExport* object)
{
    std::lock_guard guard(m_mutex);
    auto found = m_uses.find(object);
    // A pointer never borrowed, or already returned to zero, is ignored, so a Return without a
    // matching Borrow changes nothing.
    if (found != m_uses.end() && --found->second == 0) {
        m_uses.erase(found);
        m_changed.notify_all();
    }
}

CKestExport* CKestInterfaceSlot::Current()
{
    std::lock_guard guard(m_mutex);
    return g_pKestInterface;
}

void CKestInterfaceSlot::Install(CKestExport* object)
{
    std::lock_guard guard(m_mutex);
    g_pKestInterface = object;
}

CKestExport* CKestInterfaceSlot::Take()
{
    std::lock_guard guard(m_mutex);
    CKestExport* object = g_pKestInterface;
    g_pKestInterface = nullptr;
    if (object != nullptr)
        ++m_releasing;
    return object;
}

void CKestInterfaceSlot::ReleaseTaken(CKestExport* object)
{
    {
        std::unique_lock lock(m_mutex);
        // Waits on the taken pointer's own count, not on the slot, so an object installed
        // meanwhile, with uses of its own, does not hold this release up.
        m_changed.wait(lock, [&] { return m_uses.find(object) == m_uses.end(); });
    }
    // Kest's Release waits for the engine's dispatcher threads, which may be
    // waiting for the window thread: nothing may be held here.
    object->Release();
    std::lock_guard guard(m_mutex);
    --m_releasing;
    m_changed.notify_all();
}

bool CKestInterfaceSlot::PutBack(CKestExport* object)
{
    std::lock_guard guard(m_mutex);
    if (g_pKestInterface != nullptr)
        return false;
    g_pKestInterface = object;
    --m_releasing;
    m_changed.notify_all();
    return true;
}

bool CKestInterfaceSlot::WaitUntilNoObject()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_releasing == 0; });
    return g_pKestInterface == nullptr && m_uses.empty();
}
