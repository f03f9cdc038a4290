#include "CountingPeer.h"

CountingPeer::CountingPeer(int port, int t3Ms) : m_comm(QL_CreateCommObject())
{
    QL_SetCallbackObject(m_comm, &CountingPeer::OnReceive, &CountingPeer::OnState, this);
    QL_Start(m_comm, 45000, t3Ms, 5000, 10000, 0, 0, port, 0, "127.0.0.1");
}

CountingPeer::~CountingPeer()
{
    QL_ReleaseCommObject(m_comm);
}

int CountingPeer::Selections()
{
    std::lock_guard guard(m_mutex);
    return m_selections;
}

uint64_t CountingPeer::Answered()
{
    std::lock_guard guard(m_mutex);
    return m_answered;
}

void CountingPeer::OnReceive(void*, SECS_MSG_INFO info, void* data, void* user)
{
    // The data object is deleted first, so it is freed for every message, counted or not; only the
    // header info is read afterwards.
    QL_DelereDataObject(data);
    auto* self = static_cast<CountingPeer*>(user);
    std::lock_guard guard(self->m_mutex);
    if (info.stream == 1 && info.function == 2)
        ++self->m_answered;
    self->m_changed.notify_all();
}

void CountingPeer::OnState(int state, void* user)
{
    auto* self = static_cast<CountingPeer*>(user);
    std::lock_guard guard(self->m_mutex);
    // Every selection is counted, so a peer that connects and selects again raises the count past
    // one.
    if (state == QL_STATE_SELECT)
        ++self->m_selections;
    self->m_changed.notify_all();
}
