#pragma once

#include <mutex>

#include "runtime/vLockObject.h"

// A recursive lock: the thread that holds it may take it again, and each
// Lock needs its own Unlock. Waiting has no time limit.
class vCritical : public vLockObject {
public:
    vCritical() = default;
    vCritical(const vCritical&) = delete;
    vCritical& operator=(const vCritical&) = delete;

    void Lock(int) override { m_cs.lock(); }
    void Unlock(int) override { m_cs.unlock(); }

private:
    std::recursive_mutex m_cs;
};
