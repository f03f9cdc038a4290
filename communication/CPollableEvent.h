#pragma once

#include "communication/CSocketFd.h"

// A manual-reset event that poll() can wait on next to a socket: the
// connect thread waits for its connection or for Stop, whichever is first.
// Once set it stays set until Reset. Any thread may call any operation.
class CPollableEvent {
public:
    CPollableEvent();

    // False when the system had no descriptor for it; nothing else works then.
    bool IsValid() const { return m_fd.IsValid(); }
    void Set();
    void Reset();
    bool IsSet() const;
    // Waits until set; timeoutMs < 0 waits without limit. True when set.
    bool Wait(int timeoutMs) const;
    // Readable while the event is set.
    int Descriptor() const { return m_fd.Get(); }

private:
    CSocketFd m_fd;  // an eventfd; its counter is non-zero while set
};
