#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "halvane/hsmsobject/CMessageQueue.h"
#include "platform/Event.h"
#include "runtime/CMyString.h"

// Hands received frames to the engine one at a time, in arrival order, on a
// dispatcher thread of its own: the queue (with its high-water mark, see
// CMessageQueue) and the rule that at most one dispatcher runs.
//
// Threads: the receive thread calls Push (which may start a dispatcher and
// then waits for room); the dispatcher thread runs the handler and the
// tasks that the threads reporting the transport's states hand to
// RunBehindFrames; any sender
// calls WakeReader; a synchronous sender on the dispatcher thread marks its
// wait with ReplyWait; the releasing thread calls Interrupt and Join.
// Locks: m_threadLock guards m_thread (start and join); the queue has its
// own lock. No lock is held while the handler runs. m_dispatcherThread is
// written only by the dispatcher itself, at its start and end; the next one
// starts only after the last was joined.
class CDispatcher {
public:
    using Handler = std::function<void(const CMyString& frame, uint64_t connection)>;

    explicit CDispatcher(Handler handler) : m_handler(std::move(handler)) {}
    ~CDispatcher();
    CDispatcher(const CDispatcher&) = delete;
    CDispatcher& operator=(const CDispatcher&) = delete;

    // Receive thread: queues the frame, starts a dispatcher when none is at
    // work, then waits while the queue is above its high-water mark.
    void Push(std::unique_ptr<CMyString> frame, uint64_t connection);
    void WakeReader() { m_queue.WakeReader(); }
    // Runs the task on the dispatcher once the frames queued before it are
    // handled, or here at once when none is queued or in hand (or after
    // Interrupt). Any thread.
    void RunBehindFrames(std::function<void()> task);
    // No frame is dispatched from now on; a waiting reader and an idle
    // dispatcher return at once.
    void Interrupt();
    // Waits for the dispatcher thread (after Interrupt).
    void Join();
    // True on this object's dispatcher thread.
    bool IsDispatcherThread() const;

    // While the dispatcher itself waits for a reply, the reader must read on.
    class ReplyWait {
    public:
        explicit ReplyWait(CDispatcher& dispatcher);
        ~ReplyWait();
        ReplyWait(const ReplyWait&) = delete;
        ReplyWait& operator=(const ReplyWait&) = delete;

    private:
        CMessageQueue* m_queue;
    };

private:
    void Start();
    void Run();

    const Handler m_handler;
    CMessageQueue m_queue;
    platform::ManualResetEvent m_hStop;
    std::mutex m_threadLock;
    std::thread m_thread;
    std::atomic<std::thread::id> m_dispatcherThread{};
};
