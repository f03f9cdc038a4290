#pragma once

// The abstract lock every guarded object of the system takes through a
// vAutoLock.
class vLockObject {
public:
    virtual ~vLockObject() = default;
    virtual void Lock(int arg) = 0;
    virtual void Unlock(int arg) = 0;
};
