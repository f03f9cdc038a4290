#pragma once

#include "runtime/vLockObject.h"

// Holds a lock for the length of a scope; a null lock is allowed and does
// nothing.
class vAutoLock {
public:
    explicit vAutoLock(vLockObject* lock, int arg = 0) : m_nArg(arg), m_pLock(lock)
    {
        if (m_pLock != nullptr)
            m_pLock->Lock(m_nArg);
    }
    explicit vAutoLock(vLockObject& lock, int arg = 0) : vAutoLock(&lock, arg) {}
    ~vAutoLock()
    {
        if (m_pLock != nullptr)
            m_pLock->Unlock(m_nArg);
    }
    vAutoLock(const vAutoLock&) = delete;
    vAutoLock& operator=(const vAutoLock&) = delete;

private:
    int m_nArg;
    vLockObject* m_pLock;
};
