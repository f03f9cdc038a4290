#pragma once

#include <sys/uio.h>

#include <cstdint>
#include <string_view>

namespace platform {

// How long a socket write may take: stallMs without one byte of progress,
// totalMs from the call on; a negative value means no limit.
struct SendLimits {
    int stallMs = -1;
    int totalMs = -1;
};

enum class WriteStatus {
    Written,   // every byte
    Failed,    // the descriptor reported an error or took nothing
    Stalled,   // no byte moved for stallMs
    TimedOut,  // totalMs passed
};

struct WriteResult {
    WriteStatus status = WriteStatus::Failed;
    size_t written = 0;  // bytes written before the end
};

// The one loop that writes a whole buffer: short writes go on where they
// stopped and EINTR is retried.
// WriteWhole: a file or pipe, blocking, no limit.
bool WriteWhole(int fd, std::string_view bytes);
// SendWhole: a connected socket, never raising SIGPIPE. With a limit the
// socket is written without blocking and polled between writes, so that
// neither a peer that stops reading nor a deadline can hold the caller
// longer than the limits say. parts are advanced as bytes leave.
WriteResult SendWhole(int fd, iovec* parts, int count, SendLimits limits);

}  // namespace platform
