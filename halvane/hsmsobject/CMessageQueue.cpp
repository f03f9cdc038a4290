/*
 * Links the receive thread to a single dispatcher through a FIFO guarded by m_lock. Push and Pop
 * hand over who owns dispatching through m_bDispatching. m_room wakes the reader waiting in
 * WaitForRoom, using a high and a low water mark. m_nFrames mirrors the size atomically, so Pop
 * can spin without the lock.
 */
#include "halvane/hsmsobject/CMessageQueue.h"

#include <chrono>
#include <utility>

#include "halvane/commonfunc/SpinWait.h"

// Returns true only when no dispatcher was at work. That caller must then start one, or call
// DispatcherGone. The frame is queued in either case.
bool CMessageQueue::Push(std::unique_ptr<CMyString> frame, uint64_t connection)
{
    bool wake = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_nBytes += static_cast<size_t>(frame->GetLength());
        m_frames.push(Item{std::move(frame), connection, {}});
        m_nFrames.store(m_frames.size());
        if (!m_bDispatching) {
            m_bDispatching = true;
            return true;
        }
        wake = m_bWaiting;
    }
    if (wake)
        m_frameQueued.notify_one();
    return false;
}

// Returns false when there is no dispatcher, after Interrupt, or when nothing is queued or in
// hand; the caller then runs the task itself. A task adds no bytes.
bool CMessageQueue::PushBehindFrames(std::function<void()> task)
{
    bool wake = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_bDispatching || m_bInterrupted || (m_frames.empty() && !m_bInHand))
            return false;
        m_frames.push(Item{nullptr, 0, std::move(task)});
        m_nFrames.store(m_frames.size());
        wake = m_bWaiting;
    }
    if (wake)
        m_frameQueued.notify_one();
    return true;
}

bool CMessageQueue::Pop(Item* item, int idleMs)
{
    // A short spin catches a frame that arrives right away, without sleeping. With idleMs 0 the
    // call neither spins nor waits.
    if (idleMs > 0)
        SpinWait([this] { return m_nFrames.load() > 0; }, kHandOverSpin);
    std::unique_lock<std::mutex> guard(m_lock);
    // The previous item is finished by the time Pop is called again.
    m_bInHand = false;  // the dispatcher is done with the item before
    if (m_frames.empty() && !m_bInterrupted && idleMs > 0) {
        m_bWaiting = true;
        m_frameQueued.wait_for(guard, std::chrono::milliseconds(idleMs),
                               [this] { return !m_frames.empty() || m_bInterrupted; });
        m_bWaiting = false;
    }
    if (m_frames.empty()) {
        // Cleared under the lock, so a Push racing with this call sees it and starts a new
        // dispatcher.
        m_bDispatching = false;
        guard.unlock();
        m_room.notify_all();
        return false;
    }
    *item = std::move(m_frames.front());
    m_frames.pop();
    m_bInHand = true;
    m_nFrames.store(m_frames.size());
    if (item->frame != nullptr)
        m_nBytes -= static_cast<size_t>(item->frame->GetLength());
    // The reader is woken only below the low mark, although it waits only above the high mark; the
    // gap keeps it from waking for every frame.
    const bool room = m_nBytes < kLowWaterBytes && m_frames.size() < kLowWaterFrames;
    guard.unlock();
    if (room)
        m_room.notify_all();
    return true;
}

void CMessageQueue::Interrupt()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_bInterrupted = true;
    }
    m_frameQueued.notify_all();
    m_room.notify_all();
}

void CMessageQueue::DispatcherGone()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_bDispatching = false;
    }
    m_room.notify_all();
}

void CMessageQueue::WaitForRoom()
{
    std::unique_lock<std::mutex> guard(m_lock);
    if (m_nBytes < kHighWaterBytes && m_frames.size() < kHighWaterFrames)
        return;
    const uint64_t wakeups = m_nReaderWakeups;
    // Besides room, this also returns on Interrupt, when no dispatcher is at work, while the
    // dispatcher waits for a reply, or when WakeReader runs after the snapshot.
    m_room.wait(guard, [&] {
        return (m_nBytes < kLowWaterBytes && m_frames.size() < kLowWaterFrames) ||
               m_bInterrupted || !m_bDispatching || m_nReplyWaits > 0 ||
               m_nReaderWakeups != wakeups;
    });
}

void CMessageQueue::WakeReader()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        ++m_nReaderWakeups;
    }
    m_room.notify_all();
}

void CMessageQueue::ReplyWaitBegin()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        ++m_nReplyWaits;
    }
    m_room.notify_all();
}

void CMessageQueue::ReplyWaitEnd()
{
    // Nothing is notified here, because ending a reply wait gives no waiter a new reason to
    // return.
    std::lock_guard<std::mutex> guard(m_lock);
    --m_nReplyWaits;
}
