#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <queue>

#include "runtime/CMyString.h"

// Received frames (header then body) waiting for the dispatcher, oldest
// first, each with the connection it arrived on. The queue also records
// whether a dispatcher is at work, in the same step as each push and pop, so
// that exactly one dispatcher runs while frames wait and none is missed. A
// dispatcher that finds the queue empty polls it briefly, then waits a while
// for the next frame before it stops counting as at work: a thread started
// per frame would cost more than the whole exchange.
// Any thread; m_lock guards every member but the condition variable, which
// is notified after m_lock is released so that the woken dispatcher does not
// block on it at once.
class CMessageQueue {
public:
    CMessageQueue() = default;
    CMessageQueue(const CMessageQueue&) = delete;
    CMessageQueue& operator=(const CMessageQueue&) = delete;

    // Appends the frame. True when no dispatcher is at work: the caller must
    // start one (it now counts as at work).
    bool Push(std::unique_ptr<CMyString> frame, uint64_t connection);
    // Hands out the oldest frame, waiting up to idleMs for one. When none
    // comes, or Interrupt was called, the dispatcher stops counting as at
    // work and false comes back.
    bool Pop(std::unique_ptr<CMyString>* frame, uint64_t* connection, int idleMs);
    // Wakes a waiting dispatcher for good: every later Pop with an empty
    // queue returns false at once.
    void Interrupt();
    // A dispatcher that could not be started, or that leaves early.
    void DispatcherGone();
    bool IsEmpty();

private:
    struct Entry {
        std::unique_ptr<CMyString> frame;
        uint64_t connection;
    };
    std::queue<Entry> m_frames;
    bool m_bDispatching = false;
    bool m_bWaiting = false;  // the dispatcher waits in Pop
    bool m_bInterrupted = false;
    std::atomic<size_t> m_nFrames{0};  // m_frames.size(), polled without m_lock
    std::mutex m_lock;
    std::condition_variable m_frameQueued;
};
