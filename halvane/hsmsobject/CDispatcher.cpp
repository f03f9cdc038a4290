#include "halvane/hsmsobject/CDispatcher.h"

#include "platform/Thread.h"

namespace {

// How long a dispatcher with nothing to do waits for the next frame.
constexpr int kDispatcherIdleMs = 2000;

}  // namespace

CDispatcher::~CDispatcher()
{
    Interrupt();
    Join();
}

void CDispatcher::Push(std::unique_ptr<CMyString> frame, uint64_t connection)
{
    if (m_queue.Push(std::move(frame), connection))
        Start();
    m_queue.WaitForRoom();
}

void CDispatcher::Interrupt()
{
    m_hStop.Set();
    m_queue.Interrupt();
}

void CDispatcher::Join()
{
    std::lock_guard<std::mutex> guard(m_threadLock);
    platform::JoinThread(m_thread);
}

void CDispatcher::RunBehindFrames(std::function<void()> task)
{
    if (!m_queue.PushBehindFrames(task))
        task();
}

bool CDispatcher::IsDispatcherThread() const
{
    return m_dispatcherThread.load() == std::this_thread::get_id();
}

// Called by the receive thread when the queue had no dispatcher at work. The
// previous dispatcher has already left its loop, so joining it is short.
void CDispatcher::Start()
{
    std::lock_guard<std::mutex> guard(m_threadLock);
    platform::JoinThread(m_thread);
    if (m_hStop.IsSet()) {
        m_queue.DispatcherGone();
        return;
    }
    if (!platform::StartThread(m_thread, [this] { Run(); })) {
        // The frames stay queued for the next dispatcher.
        m_queue.DispatcherGone();
    }
}

void CDispatcher::Run()
{
    m_dispatcherThread = std::this_thread::get_id();
    CMessageQueue::Item item;
    for (;;) {
        if (m_hStop.IsSet()) {
            m_queue.DispatcherGone();
            break;
        }
        if (!m_queue.Pop(&item, kDispatcherIdleMs))
            break;
        // Nothing may end the dispatcher with the item still in hand.
        try {
            if (item.task)
                item.task();
            else
                m_handler(*item.frame, item.connection);
        } catch (...) {
        }
        item = {};
    }
    m_dispatcherThread = std::thread::id();
}

CDispatcher::ReplyWait::ReplyWait(CDispatcher& dispatcher)
    : m_queue(dispatcher.IsDispatcherThread() ? &dispatcher.m_queue : nullptr)
{
    if (m_queue != nullptr)
        m_queue->ReplyWaitBegin();
}

CDispatcher::ReplyWait::~ReplyWait()
{
    if (m_queue != nullptr)
        m_queue->ReplyWaitEnd();
}
