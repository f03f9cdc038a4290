/*
 * Writes whole buffers despite short writes and EINTR: WriteWhole loops on write, SendWhole loops
 * on sendmsg over an iovec array that Advance walks forward. With any limit set, sends do not
 * block, and a full socket buffer leads to a poll bounded by the sooner of the stall and total
 * deadlines, both on TickCount. The stall clock restarts at each sendmsg that moves bytes.
 */
#include "platform/WriteWhole.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/TickCount.h"

namespace platform {

namespace {

// Advances the parts past n written bytes; empty ones are dropped from the
// front.
void Advance(iovec*& parts, int& count, size_t n)
{
    // Also runs with n 0 to drop empty leading parts: lengths {0,5} with n 3 leave one part of
    // length 2.
    while (count > 0 && (n > 0 || parts[0].iov_len == 0)) {
        iovec& first = parts[0];
        const size_t step = std::min(n, first.iov_len);
        first.iov_base = static_cast<uint8_t*>(first.iov_base) + step;
        first.iov_len -= step;
        n -= step;
        if (first.iov_len == 0) {
            ++parts;
            --count;
        }
    }
}

// Milliseconds left until a deadline, 0 when passed; -1 without one.
int64_t Remaining(int64_t deadline, int64_t now)
{
    return deadline < 0 ? -1 : std::max<int64_t>(0, deadline - now);
}

// Gives the sooner of two waits where -1 means none, so -1 comes out only when both are -1.
int64_t Earlier(int64_t a, int64_t b)
{
    if (a < 0)
        return b;
    if (b < 0)
        return a;
    return std::min(a, b);
}

}  // namespace

bool WriteWhole(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        // A zero return with bytes left counts as failure, so a descriptor that takes nothing
        // cannot loop forever.
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

WriteResult SendWhole(int fd, iovec* parts, int count, SendLimits limits)
{
    // Without limits the socket blocks as usual and EAGAIN counts as failure; with either limit
    // MSG_DONTWAIT makes each sendmsg return at once.
    const bool limited = limits.stallMs >= 0 || limits.totalMs >= 0;
    const int64_t start = static_cast<int64_t>(TickCount());
    const int64_t deadline = limits.totalMs < 0 ? -1 : start + limits.totalMs;
    int64_t lastProgress = start;
    WriteResult result;
    // When every part is empty, count drops to 0 and the result is Written with 0 bytes.
    Advance(parts, count, 0);
    while (count > 0) {
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = static_cast<size_t>(count);
        const ssize_t sent =
            ::sendmsg(fd, &message, MSG_NOSIGNAL | (limited ? MSG_DONTWAIT : 0));
        if (sent > 0) {
            result.written += static_cast<size_t>(sent);
            Advance(parts, count, static_cast<size_t>(sent));
            lastProgress = static_cast<int64_t>(TickCount());
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (!(limited && sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))) {
            result.status = WriteStatus::Failed;
            return result;
        }
        // The socket's buffer is full: wait until it takes bytes again, or
        // until the first limit is reached.
        const int64_t now = static_cast<int64_t>(TickCount());
        // The stall deadline counts from the last progress: stallMs 1000, progress at 5000 and now
        // 5400 leave 600.
        const int64_t stallLeft =
            Remaining(limits.stallMs < 0 ? -1 : lastProgress + limits.stallMs, now);
        const int64_t totalLeft = Remaining(deadline, now);
        // The total limit is checked first, so when both have run out the result is TimedOut.
        if (totalLeft == 0) {
            result.status = WriteStatus::TimedOut;
            return result;
        }
        if (stallLeft == 0) {
            result.status = WriteStatus::Stalled;
            return result;
        }
        pollfd entry{fd, POLLOUT, 0};
        const int waitMs = static_cast<int>(Earlier(stallLeft, totalLeft));
        const int ready = ::poll(&entry, 1, waitMs);
        // An interrupted poll loops back to sendmsg, which recomputes both waits.
        if (ready < 0 && errno != EINTR) {
            result.status = WriteStatus::Failed;
            return result;
        }
        // On a tie between the two limits waitMs equals stallLeft, so Stalled is reported.
        if (ready == 0 && waitMs == stallLeft) {
            // No byte moved for the whole limit: a later trickle does not
            // make up for it.
            result.status = WriteStatus::Stalled;
            return result;
        }
        if (ready == 0 && waitMs == totalLeft) {
            result.status = WriteStatus::TimedOut;
            return result;
        }
    }
    result.status = WriteStatus::Written;
    return result;
}

}  // namespace platform
