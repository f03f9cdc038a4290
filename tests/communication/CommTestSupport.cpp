/*
 * Shared helpers for the communication tests: a recorder that a transport or session calls back
 * into, builders for test frames and start records, loopback socket helpers, and timing utilities.
 * EventRecorder::Callback stores each state text or received frame under m_mutex, then wakes
 * waiters on m_changed and runs the hook outside the lock, so the Wait methods can block on
 * predicates that read the same vectors. The socket helpers return plain descriptors, or -1 on
 * failure, and bound every wait by a millisecond budget measured on a steady clock. RunTimed turns
 * a call that never returns into a process exit instead of a stuck run.
 */
#include "CommTestSupport.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>

namespace commtest {

void EventRecorder::Callback(const char* name, const void* param1, const void* param2, int length,
                             void* user)
{
    // user must be the EventRecorder registered with the callback, since the callback has no other
    // way to reach it.
    auto* self = static_cast<EventRecorder*>(user);
    std::function<void(const char*, const void*)> hook;
    {
        std::lock_guard<std::mutex> lock(self->m_mutex);
        // State events carry their text in param2, not param1; it is copied into a std::string so
        // the caller's pointer need not outlive the call.
        if (std::strcmp(name, COMM_EVENT_STATE) == 0) {
            self->m_states.emplace_back(static_cast<const char*>(param2));
        } else if (std::strcmp(name, COMM_EVENT_RECEIVE) == 0) {
            ReceivedFrame frame;
            const auto* header = static_cast<const uint8_t*>(param1);
            const auto* body = static_cast<const uint8_t*>(param2);
            // The header is always copied as exactly 10 bytes from param1, so every receive event
            // must pass at least that many.
            frame.header.assign(header, header + 10);
            // Kept apart from the body bytes so a test can check that an empty body still arrives
            // with a non-null pointer.
            frame.bodyPointerValid = body != nullptr;
            // A null body or a length of zero or less leaves body empty, while length still keeps
            // the reported value.
            if (body != nullptr && length > 0)
                frame.body.assign(body, body + length);
            frame.length = length;
            self->m_frames.push_back(std::move(frame));
        } else {
            // Events with any other name are kept as state texts, so a test comparing States()
            // notices them.
            self->m_states.emplace_back(std::string("unknown event ") + name);
        }
        // Copied under the lock so a concurrent SetHook cannot swap it mid-call, and run after the
        // lock is released so the hook may call States() or Frames() without locking m_mutex a
        // second time.
        hook = self->m_hook;
    }
    // Wakes every WaitUntil caller so each rechecks its own predicate against the new data.
    self->m_changed.notify_all();
    if (hook)
        hook(name, param2);
}

std::vector<std::string> EventRecorder::States() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Returns a copy, so the caller can look at it while the callback keeps appending.
    return m_states;
}

std::vector<ReceivedFrame> EventRecorder::Frames() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames;
}

int EventRecorder::CountState(const std::string& state) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int count = 0;
    for (const std::string& s : m_states)
        count += s == state ? 1 : 0;
    return count;
}

size_t EventRecorder::FrameCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames.size();
}

bool EventRecorder::WaitUntil(const std::function<bool()>& pred, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // With a predicate, wait_for checks pred first and after each wake-up, always with the lock
    // held, so pred may read m_states and m_frames directly; the result is pred's last value,
    // false on time-out.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), pred);
}

bool EventRecorder::WaitForState(const std::string& state, int count, int timeoutMs) const
{
    // Counts inline instead of calling CountState, which would lock m_mutex again while WaitUntil
    // already holds it.
    return WaitUntil(
        [&] {
            int seen = 0;
            for (const std::string& s : m_states)
                seen += s == state ? 1 : 0;
            return seen >= count;
        },
        timeoutMs);
}

bool EventRecorder::WaitForFrames(size_t count, int timeoutMs) const
{
    // Uses >= so frames that arrived before the call count too; callers pass the earlier count
    // plus the number they expect.
    return WaitUntil([&] { return m_frames.size() >= count; }, timeoutMs);
}

void EventRecorder::SetHook(std::function<void(const char*, const void*)> hook)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_hook = std::move(hook);
}

Bytes MakeWireFrame(const Bytes& header, const Bytes& body)
{
    // The prefix counts header plus body but not itself; e.g. a 10-byte header and a 300-byte body
    // give 310, written as 00 00 01 36.
    const uint32_t length = static_cast<uint32_t>(header.size() + body.size());
    Bytes wire = {static_cast<uint8_t>(length >> 24), static_cast<uint8_t>(length >> 16),
                  static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
    wire.insert(wire.end(), header.begin(), header.end());
    wire.insert(wire.end(), body.begin(), body.end());
    return wire;
}

Bytes MakeHeader(uint8_t seed)
{
    // Byte i is seed * 31 + i * 7 + 1 modulo 256, so the same seed always rebuilds the same
    // header; e.g. seed 1 gives 32, 39, 46 and so on.
    Bytes header(10);
    for (size_t i = 0; i < header.size(); ++i)
        header[i] = static_cast<uint8_t>(seed * 31 + i * 7 + 1);
    return header;
}

Bytes MakeBody(size_t size, uint8_t seed)
{
    Bytes body(size);
    for (size_t i = 0; i < size; ++i)
        body[i] = static_cast<uint8_t>((i * 131 + seed * 17 + (i >> 8)) & 0xFF);
    return body;
}

START_PARAM MakeParam(bool passive, int port)
{
    // Zero-initialised, so every field not set here is 0; the address is always 127.0.0.1.
    START_PARAM param{};
    param.passiveMode = passive ? 1 : 0;
    param.ipAddress[0] = 127;
    param.ipAddress[1] = 0;
    param.ipAddress[2] = 0;
    param.ipAddress[3] = 1;
    param.port = port;
    return param;
}

int ListenLoopback(int backlog, uint16_t* port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0, also used when port is null, lets the kernel pick a free port, which getsockname
    // then reports through *port.
    address.sin_port = htons(port != nullptr ? *port : 0);
    socklen_t size = sizeof address;
    // Any failing step closes the socket, so the -1 path keeps no descriptor open.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, backlog) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ::close(fd);
        return -1;
    }
    if (port != nullptr)
        *port = ntohs(address.sin_port);
    return fd;
}

uint16_t FreePort()
{
    uint16_t port = 0;
    // If ListenLoopback fails, port stays 0 and CloseFd ignores the -1 descriptor.
    int fd = ListenLoopback(1, &port);
    CloseFd(fd);
    return port;
}

int ConnectLoopback(uint16_t port, int timeoutMs, int receiveBuffer)
{
    // Non-blocking so that connect can be bounded by timeoutMs through poll instead of by the
    // kernel's own connect time-out.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    // Set before connect so the small buffer applies to the connection from its start; a failing
    // setsockopt is not reported.
    if (receiveBuffer > 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        pollfd entry{fd, POLLOUT, 0};
        int error = 0;
        socklen_t size = sizeof error;
        // A non-blocking connect normally fails with EINPROGRESS; writability then means it
        // finished, and SO_ERROR tells whether it succeeded, e.g. a refused port shows a non-zero
        // error there.
        if (errno != EINPROGRESS || ::poll(&entry, 1, timeoutMs) != 1 ||
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
            ::close(fd);
            return -1;
        }
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // The descriptor is handed back in blocking mode, so plain send and recv on it block as usual.
    return fd;
}

bool WriteAll(int fd, const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        // MSG_NOSIGNAL makes a write to a closed peer fail with EPIPE instead of raising SIGPIPE,
        // which would end the test process.
        const ssize_t sent = ::send(fd, bytes, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        // A send of zero bytes counts as failure so the loop cannot spin without progress.
        if (sent <= 0)
            return false;
        bytes += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

bool ReadExactly(int fd, void* data, size_t size, int timeoutMs)
{
    auto* bytes = static_cast<uint8_t*>(data);
    const Clock::time_point start = Clock::now();
    while (size > 0) {
        // The budget covers the whole read, not each chunk: e.g. with 5000 ms allowed and 4800 ms
        // already spent, poll gets only 200 ms.
        const int left = timeoutMs - static_cast<int>(ElapsedMs(start));
        pollfd entry{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&entry, 1, left) != 1)
            return false;
        const ssize_t got = ::recv(fd, bytes, size, 0);
        if (got < 0 && errno == EINTR)
            continue;
        // 0 means the peer closed before size bytes arrived.
        if (got <= 0)
            return false;
        bytes += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

std::optional<Bytes> ReadWireFrame(int fd, int timeoutMs)
{
    uint8_t prefix[4];
    if (!ReadExactly(fd, prefix, sizeof prefix, timeoutMs))
        return std::nullopt;
    const uint32_t length = (uint32_t{prefix[0]} << 24) | (uint32_t{prefix[1]} << 16) |
                            (uint32_t{prefix[2]} << 8) | prefix[3];
    // A zero length gives an empty frame without a second read.
    Bytes frame(length);
    if (length > 0 && !ReadExactly(fd, frame.data(), length, timeoutMs))
        return std::nullopt;
    return frame;
}

bool WaitPeerClosed(int fd, int timeoutMs)
{
    const Clock::time_point start = Clock::now();
    // Data still arriving is read and dropped, since only end of stream or an error counts as
    // closed.
    uint8_t sink[4096];
    for (;;) {
        const int left = timeoutMs - static_cast<int>(ElapsedMs(start));
        pollfd entry{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&entry, 1, left) != 1)
            return false;
        const ssize_t got = ::recv(fd, sink, sizeof sink, 0);
        // EAGAIN counts as not closed yet; any other error, such as a reset, counts as closed.
        if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN))
            return true;
    }
}

int AcceptWithin(int listener, int timeoutMs)
{
    pollfd entry{listener, POLLIN, 0};
    // A time-out, where poll returns 0, and a poll error both give -1 without accepting.
    if (::poll(&entry, 1, timeoutMs) != 1)
        return -1;
    // accept4's own -1 on failure is passed through unchanged.
    return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}

void CloseFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    // Resetting fd to -1 lets later calls on the same variable skip the close.
    fd = -1;
}

int CountOpenFds()
{
    DIR* dir = ::opendir("/proc/self/fd");
    if (dir == nullptr)
        return -1;
    int count = 0;
    while (const dirent* entry = ::readdir(dir))
        count += entry->d_name[0] != '.' ? 1 : 0;
    ::closedir(dir);
    return count - 1;  // the directory's own descriptor
}

int64_t ElapsedMs(Clock::time_point since)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
}

bool Eventually(const std::function<bool()>& pred, int timeoutMs)
{
    const Clock::time_point start = Clock::now();
    // pred is checked before the first sleep, so a condition that already holds returns at once;
    // after that it is polled every 5 ms.
    while (!pred()) {
        if (ElapsedMs(start) >= timeoutMs)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

int64_t RunTimed(const std::function<void()>& fn, int hangMs)
{
    const Clock::time_point start = Clock::now();
    // fn runs on its own thread so this thread can stop waiting after hangMs even if fn never
    // returns.
    std::future<void> done = std::async(std::launch::async, fn);
    if (done.wait_for(std::chrono::milliseconds(hangMs)) != std::future_status::ready) {
        std::fprintf(stderr, "a call did not return within %d ms: stopping the test program\n", hangMs);
        std::fflush(stderr);
        // _Exit skips destructors, because the future's destructor would otherwise block on the
        // still-running fn.
        std::_Exit(3);
    }
    // get() rethrows any exception fn threw, in which case no time is returned.
    done.get();
    return ElapsedMs(start);
}

}  // namespace commtest
