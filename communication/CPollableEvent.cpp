/*
 * Wraps a non-blocking eventfd as a manual-reset event. Set adds one to its counter, Reset reads
 * the counter back to zero, and Wait polls the descriptor for readability until a deadline. IsSet
 * is a Wait with no time at all.
 */
#include "communication/CPollableEvent.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/TickCount.h"

CPollableEvent::CPollableEvent() : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void CPollableEvent::Set()
{
    const uint64_t one = 1;
    while (::write(m_fd.Get(), &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void CPollableEvent::Reset()
{
    uint64_t count = 0;
    // An eventfd read returns the whole count and zeroes it. On an unset event the non-blocking
    // read fails with EAGAIN and the loop stops.
    while (::read(m_fd.Get(), &count, sizeof count) < 0 && errno == EINTR) {
    }
}

bool CPollableEvent::IsSet() const
{
    return Wait(0);
}

bool CPollableEvent::Wait(int timeoutMs) const
{
    if (!IsValid())
        return false;
    // The deadline is fixed once, so a poll cut short by EINTR resumes with only the time left:
    // with a 100 ms wait interrupted at 30 ms, poll is called again with 70.
    const uint64_t deadline = platform::TickCount() + static_cast<uint64_t>(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        int left = -1;
        if (timeoutMs >= 0) {
            const uint64_t now = platform::TickCount();
            left = now >= deadline ? 0 : static_cast<int>(deadline - now);
        }
        pollfd entry{m_fd.Get(), POLLIN, 0};
        const int ready = ::poll(&entry, 1, left);
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}
