/*
 * Builds two communication objects in one process and drives S1F1 traffic between them for
 * benchmarks. The constructor registers one state callback for both and waits until both report
 * selected. The equipment's receive callback answers each primary that wants a reply using the
 * prebuilt reply object, while the host's callback counts replies. SendSync blocks in the library
 * for each reply. SendAsync keeps a window of unanswered messages by comparing m_sent with
 * m_answered under m_lock.
 */
#include "bench/QuenletPair.h"

#include <chrono>
#include <cstring>
#include <stdexcept>

#include "FreePort.h"

namespace {

constexpr int kT3 = 45000;
constexpr int kWindowWaitMs = 10000;

void* EquipmentIdentity()
{
    void* data = QL_CreateDataObject();
    QL_DataItemAddList(data, 2);
    QL_DataItemAddAscii(data, 6, "SIMEQP");
    QL_DataItemAddAscii(data, 6, "1.0.00");
    return data;
}

bool IsPrimaryWantingReply(const SECS_MSG_INFO& info)
{
    return info.wbit != 0 && info.function % 2 == 1;
}

}  // namespace

QuenletPair::QuenletPair()
    : m_equipment(QL_CreateCommObject()),
      m_host(QL_CreateCommObject()),
      m_request(QL_CreateDataObject()),
      m_reply(EquipmentIdentity())
{
    // Callbacks are set before either object starts, so no select state can be missed. Both
    // objects pass this, so one counter sees both selects and WaitSelected waits for 2.
    QL_SetCallbackObject(m_equipment, OnEquipmentReceive, OnState, this);
    QL_SetCallbackObject(m_host, OnHostReceive, OnState, this);
    const int port = FreePort();
    // The two QL_Start calls differ only in one argument, 1 for the equipment and 0 for the host,
    // and both use the port found free.
    if (port == 0 ||
        QL_Start(m_equipment, kT3, 10000, 5000, 10000, 0, 1, port, 0, "127.0.0.1") != 0 ||
        QL_Start(m_host, kT3, 10000, 5000, 10000, 0, 0, port, 0, "127.0.0.1") != 0 ||
        !WaitSelected(10000)) {
        // A throwing constructor runs no destructor, so the objects made so far are released here.
        Close();
        throw std::runtime_error("the two Quenlet objects did not select");
    }
}

QuenletPair::~QuenletPair()
{
    Close();
}

void QuenletPair::Close()
{
    QL_ReleaseCommObject(m_host);
    QL_ReleaseCommObject(m_equipment);
    QL_DelereDataObject(m_request);
    QL_DelereDataObject(m_reply);
    m_host = m_equipment = m_request = m_reply = nullptr;
}

std::size_t QuenletPair::ReplyBodySize() const
{
    // Walk the data object: 2 + 8 + 8 bytes for L,2 and two A items of 6.
    int type = 0;
    int count = 0;
    void* values = nullptr;
    int position = 0;
    // The loop body is empty: each successful call advances position past one item, and the first
    // nonzero return leaves position at the end of the body.
    while (QL_DataItemGetNext(m_reply, &type, &count, &values, &position) == 0) {
    }
    return static_cast<std::size_t>(position);
}

void QuenletPair::OnState(int state, void* user)
{
    if (state != QL_STATE_SELECT)
        return;
    auto* self = static_cast<QuenletPair*>(user);
    std::lock_guard<std::mutex> guard(self->m_lock);
    ++self->m_selected;
    self->m_changed.notify_all();
}

bool QuenletPair::WaitSelected(int timeoutMs)
{
    std::unique_lock<std::mutex> guard(m_lock);
    return m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                              [this] { return m_selected >= 2; });
}

void QuenletPair::OnEquipmentReceive(void* comm, SECS_MSG_INFO info, void* data, void* user)
{
    // The incoming body is never read, so it is freed before any early return.
    QL_DelereDataObject(data);
    if (!IsPrimaryWantingReply(info))
        return;
    SECS_MSG_INFO reply;
    std::memset(&reply, 0, sizeof reply);
    reply.stream = info.stream;
    // The reply keeps the stream and system bytes and raises the function by one, so S1F1 W is
    // answered by S1F2 and the host can match it to its request.
    reply.function = info.function + 1;
    reply.systemBytes = info.systemBytes;
    QL_SendReplyMessage(comm, reply, static_cast<QuenletPair*>(user)->m_reply);
}

void QuenletPair::OnHostReceive(void*, SECS_MSG_INFO info, void* data, void* user)
{
    QL_DelereDataObject(data);
    // Odd functions are primaries, so only replies count toward m_answered. The notify wakes both
    // SendAsync and WaitAllAnswered.
    if (info.function % 2 != 0)
        return;
    auto* self = static_cast<QuenletPair*>(user);
    std::lock_guard<std::mutex> guard(self->m_lock);
    ++self->m_answered;
    self->m_changed.notify_all();
}

int QuenletPair::SendSync()
{
    SECS_MSG_INFO info;
    std::memset(&info, 0, sizeof info);
    info.stream = 1;
    info.function = 1;
    info.wbit = 1;
    SECS_MSG_INFO replyInfo;
    void* replyData = nullptr;
    const int result = QL_SendSyncMessage(m_host, &info, m_request, &replyInfo, &replyData);
    QL_DelereDataObject(replyData);
    return result;
}

int QuenletPair::SendAsync(uint64_t window)
{
    {
        std::unique_lock<std::mutex> guard(m_lock);
        // With a window of 4, 10 sent and 7 answered, 3 < 4 lets the send go. A window of 0 never
        // opens, and the call returns -1 after kWindowWaitMs.
        if (!m_changed.wait_for(guard, std::chrono::milliseconds(kWindowWaitMs),
                                [&] { return m_sent - m_answered < window; }))
            return -1;
    }
    SECS_MSG_INFO info;
    std::memset(&info, 0, sizeof info);
    info.stream = 1;
    info.function = 1;
    info.wbit = 1;
    const int result = QL_SendAsyncMessage(m_host, &info, m_request);
    // Only a send the library accepted is counted, so WaitAllAnswered never waits for a failed
    // one.
    if (result == 0) {
        std::lock_guard<std::mutex> guard(m_lock);
        ++m_sent;
    }
    return result;
}

bool QuenletPair::WaitAllAnswered(int timeoutMs)
{
    std::unique_lock<std::mutex> guard(m_lock);
    return m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                              [this] { return m_answered >= m_sent; });
}

uint64_t QuenletPair::Answered()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_answered;
}
