#include "halvane/hsmsobject/CMessageQueue.h"

#include <utility>

#include "runtime/vAutoLock.h"

bool CMessageQueue::Push(std::unique_ptr<CMyString> frame, uint64_t connection)
{
    vAutoLock guard(&m_lock);
    m_frames.push(Entry{std::move(frame), connection});
    if (m_bDispatching)
        return false;
    m_bDispatching = true;
    return true;
}

bool CMessageQueue::Pop(std::unique_ptr<CMyString>* frame, uint64_t* connection)
{
    vAutoLock guard(&m_lock);
    if (m_frames.empty()) {
        m_bDispatching = false;
        return false;
    }
    *frame = std::move(m_frames.front().frame);
    *connection = m_frames.front().connection;
    m_frames.pop();
    return true;
}

void CMessageQueue::DispatcherGone()
{
    vAutoLock guard(&m_lock);
    m_bDispatching = false;
}

bool CMessageQueue::IsEmpty()
{
    vAutoLock guard(&m_lock);
    return m_frames.empty();
}
