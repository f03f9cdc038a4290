#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <queue>

#include "runtime/CMyString.h"

// Received frames (header then body) waiting for the dispatcher, oldest
// first, each with the connection it arrived on, and among them the tasks
// that must wait their turn behind the frames queued before them (the
// user's report of a transport state). The queue also records
// whether a dispatcher is at work, in the same step as each push and pop, so
// that exactly one dispatcher runs while frames wait and none is missed. A
// dispatcher that finds the queue empty polls it briefly, then waits a while
// for the next frame before it stops counting as at work: a thread started
// per frame would cost more than the whole exchange.
//
// The queue is bounded by a high-water mark of kHighWaterBytes queued bytes
// or kHighWaterFrames frames, whichever comes first: above it the receive
// thread (WaitForRoom) stops reading until the dispatcher has drained the
// queue below the low-water mark (kLowWaterBytes and kLowWaterFrames), so
// that TCP flow control slows the peer. Nothing is dropped or reordered.
// The reader also goes on when the queue is interrupted (release), when
// WakeReader is called (a send broke the connection: the reader must see its
// end), when no dispatcher is at work, and while the dispatcher itself waits
// for a reply that only the reader can bring. Memory held by queued frames
// thus stays below the high-water mark plus one frame, except while the
// dispatcher waits for a reply (at most T3 and a second).
//
// Any thread; m_lock guards every member but the condition variables, which
// are notified after m_lock is released so that the woken thread does not
// block on it at once.
class CMessageQueue {
public:
    static constexpr size_t kHighWaterBytes = 16u * 1024u * 1024u;
    static constexpr size_t kHighWaterFrames = 1024;
    static constexpr size_t kLowWaterBytes = kHighWaterBytes / 2;
    static constexpr size_t kLowWaterFrames = kHighWaterFrames / 2;

    CMessageQueue() = default;
    CMessageQueue(const CMessageQueue&) = delete;
    CMessageQueue& operator=(const CMessageQueue&) = delete;

    // A frame, or a task (then frame is null).
    struct Item {
        std::unique_ptr<CMyString> frame;
        uint64_t connection = 0;
        std::function<void()> task;
    };

    // Appends the frame. True when no dispatcher is at work: the caller must
    // start one (it now counts as at work).
    bool Push(std::unique_ptr<CMyString> frame, uint64_t connection);
    // Appends the task when the dispatcher still has frames to handle (queued
    // or in hand) and true comes back; otherwise (also once interrupted)
    // false, and the caller runs it itself: nothing is ahead of it.
    bool PushBehindFrames(std::function<void()> task);
    // Hands out the oldest item, waiting up to idleMs for one. When none
    // comes, or Interrupt was called, the dispatcher stops counting as at
    // work and false comes back. An item counts as in hand until the
    // dispatcher's next Pop.
    bool Pop(Item* item, int idleMs);
    // Wakes a waiting dispatcher for good: every later Pop with an empty
    // queue returns false at once.
    void Interrupt();
    // A dispatcher that could not be started, or that leaves early.
    void DispatcherGone();

    // Receive thread: returns at once below the high-water mark, else once
    // the queue has drained below the low-water mark (or see above).
    void WaitForRoom();
    // Lets a reader waiting in WaitForRoom go on for one more frame.
    void WakeReader();
    // The dispatcher waits for a reply (Begin) or no longer (End).
    void ReplyWaitBegin();
    void ReplyWaitEnd();

private:
    std::queue<Item> m_frames;
    bool m_bDispatching = false;
    bool m_bInHand = false;  // the dispatcher handles an item it popped
    bool m_bWaiting = false;  // the dispatcher waits in Pop
    bool m_bInterrupted = false;
    size_t m_nBytes = 0;            // bytes of the frames in m_frames
    uint64_t m_nReaderWakeups = 0;  // WakeReader calls
    int m_nReplyWaits = 0;          // the dispatcher waits for a reply
    std::condition_variable m_room;
    std::atomic<size_t> m_nFrames{0};  // m_frames.size(), polled without m_lock
    std::mutex m_lock;
    std::condition_variable m_frameQueued;
};
