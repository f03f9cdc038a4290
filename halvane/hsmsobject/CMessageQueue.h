#pragma once

#include <cstdint>
#include <memory>
#include <queue>

#include "runtime/CMyString.h"
#include "runtime/vCritical.h"

// Received frames (header then body) waiting for the dispatcher, oldest
// first, each with the connection it arrived on. The queue also records
// whether a dispatcher is at work, in the same step as each push and pop, so
// that exactly one dispatcher runs while frames wait and none is missed.
// Any thread; m_lock guards every member.
class CMessageQueue {
public:
    CMessageQueue() = default;
    CMessageQueue(const CMessageQueue&) = delete;
    CMessageQueue& operator=(const CMessageQueue&) = delete;

    // Appends the frame. True when no dispatcher is at work: the caller must
    // start one (it now counts as at work).
    bool Push(std::unique_ptr<CMyString> frame, uint64_t connection);
    // Hands out the oldest frame. When the queue is empty, the dispatcher
    // stops counting as at work and false comes back.
    bool Pop(std::unique_ptr<CMyString>* frame, uint64_t* connection);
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
    vCritical m_lock;
};
