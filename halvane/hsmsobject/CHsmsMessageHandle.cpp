#include "halvane/hsmsobject/CHsmsMessageHandle.h"

#include <cstring>

#include "halvane/commonfunc/MakeMsgHead.h"
#include "platform/Thread.h"

namespace {

// Control messages carry no body.
CMyString EmptyBody()
{
    return CMyString(1);
}

}  // namespace

CHsmsMessageHandle::CHsmsMessageHandle(LinktestTiming timing) : m_timing(timing)
{
    StartLinktest();
}

CHsmsMessageHandle::CHsmsMessageHandle(CCommunicationExport* transport, LinktestTiming timing)
    : CCommunicationControl(transport), m_timing(timing)
{
    StartLinktest();
}

CHsmsMessageHandle::~CHsmsMessageHandle()
{
    // No transport thread or dispatcher may still call into this object while
    // it is taken apart (a no-op after Release).
    CCommunicationControl::Release();
    StopLinktest();
}

// ---------------------------------------------------------------- callbacks

void CHsmsMessageHandle::CallCallback(const char* name, const void* param1, int len1,
                                      const void* param2, int len2)
{
    try {
        HsmsEventProc fn = nullptr;
        void* user = nullptr;
        if (m_param.m_callbackTable.Find(name, &fn, &user))
            fn(name, param1, len1, param2, len2, user);
    } catch (...) {
    }
}

void CHsmsMessageHandle::ReportState(std::string stateName)
{
    CallCallback("whenever_State", nullptr, 0, stateName.c_str(),
                 static_cast<int>(stateName.size()));
}

void CHsmsMessageHandle::EnableLinktest(bool on)
{
    if (on)
        m_param.m_hLinktestEnable.Set();
    else
        m_param.m_hLinktestEnable.Reset();
}

// ---------------------------------------------------------------- received frames

void CHsmsMessageHandle::Dispatch(HSMS_HEADER header, const void* body, int length)
{
    m_param.m_nIdleTime.store(0);
    try {
        switch (header.sType) {
        case STYPE_DATA:
            OnDataMessage(header, body, length);
            break;
        case STYPE_SELECT_REQ:
            OnSelectReq(header);
            break;
        case STYPE_SELECT_RSP:
            OnSelectRsp(header);
            break;
        case STYPE_DESELECT_REQ:
            OnDeselectReq(header);
            break;
        case STYPE_DESELECT_RSP:
            OnDeselectRsp(header);
            break;
        case STYPE_LINKTEST_REQ:
            OnLinktestReq(header);
            break;
        case STYPE_LINKTEST_RSP:
            OnLinktestRsp(header);
            break;
        case STYPE_REJECT_REQ:
            OnRejectReq(header);
            break;
        default:
            break;
        }
    } catch (...) {
    }
}

bool CHsmsMessageHandle::Select()
{
    std::lock_guard<std::mutex> guard(m_sessionLock);
    if (DispatchedConnection() != CurrentConnection())
        return false;
    m_param.m_bSelected.store(1);
    EnableLinktest(true);
    return true;
}

void CHsmsMessageHandle::DropSession()
{
    std::lock_guard<std::mutex> guard(m_sessionLock);
    EnableLinktest(false);
    m_param.m_bSelected.store(0);
}

void CHsmsMessageHandle::OnDataMessage(HSMS_HEADER header, const void* body, int length)
{
    if (m_param.m_bSelected.load() != 1) {
        SendPlain(MakeRejectReq(header, REJECT_NOT_SELECTED), EmptyBody());
        return;
    }
    const HSMS_MSG_HEAD head = MakeMsgHead(header);
    CallCallback("whenever_Receive", &head, static_cast<int>(sizeof(head)), body, length);
}

// The flag is set before the response leaves, so a data message that the
// peer sends right behind its Select.req is never rejected.
void CHsmsMessageHandle::OnSelectReq(HSMS_HEADER header)
{
    if (!Select())
        return;
    SendPlain(MakeSelectRsp(header, 0), EmptyBody());
    ReportSelect();
}

void CHsmsMessageHandle::OnSelectRsp(HSMS_HEADER header)
{
    if (header.headerByte3 != 0 || !Select())
        return;
    ReportSelect();
}

void CHsmsMessageHandle::ReportSelect()
{
    std::lock_guard<std::recursive_mutex> guard(m_stateLock);
    if (DispatchedConnection() != CurrentConnection())
        return;
    ReportState("state_Select");
}

void CHsmsMessageHandle::OnDeselectReq(HSMS_HEADER header)
{
    HSMS_HEADER response;
    {
        std::lock_guard<std::mutex> guard(m_sessionLock);
        if (DispatchedConnection() != CurrentConnection())
            return;
        if (m_param.m_bSelected.load() == 1) {
            m_param.m_bSelected.store(0);
            response = MakeDeselectRsp(header, 0);
        } else {
            response = MakeRejectReq(header, REJECT_NOT_SELECTED);
        }
    }
    SendPlain(response, EmptyBody());
}

void CHsmsMessageHandle::OnDeselectRsp(HSMS_HEADER) {}

void CHsmsMessageHandle::OnLinktestReq(HSMS_HEADER header)
{
    const HSMS_HEADER response = m_param.m_bSelected.load() == 1
                                     ? MakeLinktestRsp(header)
                                     : MakeRejectReq(header, REJECT_NOT_SELECTED);
    SendPlain(response, EmptyBody());
}

void CHsmsMessageHandle::OnLinktestRsp(HSMS_HEADER) {}

void CHsmsMessageHandle::OnRejectReq(HSMS_HEADER header)
{
    if (header.pType == 0)
        CancelTransaction(header.GetSystemBytes());
}

void CHsmsMessageHandle::ReservedHook() {}

// ---------------------------------------------------------------- transport states

void CHsmsMessageHandle::OnState(const char*, const char* text, const char* stateName)
{
    const std::string name = stateName == nullptr ? std::string() : std::string(stateName);
    if (name == "state_Connect") {
        // The active side selects; the passive side waits for the peer.
        if (!m_param.m_bPassiveMode.load())
            SendWithTimer(MakeSelectReq(m_param.NextSystemBytes()), EmptyBody());
    }
    std::lock_guard<std::recursive_mutex> guard(m_stateLock);
    if (name != "state_Connect")
        DropSession();
    CallCallback("whenever_State", text, text == nullptr ? 0 : static_cast<int>(std::strlen(text)),
                 name.c_str(), static_cast<int>(name.size()));
}

int64_t CHsmsMessageHandle::SendSeparate()
{
    SendWithTimer(MakeSeparateReq(m_param.NextSystemBytes()), EmptyBody());
    return 0;
}

// ---------------------------------------------------------------- linktest

void CHsmsMessageHandle::StartLinktest()
{
    // Without a thread there is simply no linktest; nothing will wait for it.
    platform::StartThread(m_linktest, [this] { LinktestThread(); });
}

void CHsmsMessageHandle::StopLinktest()
{
    m_param.m_hLinktestStop.Set();
    m_param.m_hLinktestEnable.Set();
    platform::JoinThread(m_linktest);
}

// Counts idle time while enabled and sends a Linktest.req each time it
// reaches the period. A step that ends after the linktest was disabled does
// not count, so no Linktest.req follows a disconnect or precedes the next
// select.
void CHsmsMessageHandle::LinktestThread()
{
    auto& stop = m_param.m_hLinktestStop;
    auto& enable = m_param.m_hLinktestEnable;
    while (!stop.IsSet()) {
        platform::ManualResetEvent::WaitAny({&enable, &stop}, -1);
        if (stop.Wait(m_timing.stepMs))
            break;
        if (!enable.IsSet())
            continue;
        // Nothing may end the process from this thread: a step that fails
        // (out of memory) is skipped, the next one tries again.
        try {
            LinktestStep();
        } catch (...) {
        }
    }
    m_param.m_hLinktestOver.Set();
}

void CHsmsMessageHandle::LinktestStep()
{
    if (m_param.m_nIdleTime.fetch_add(m_timing.stepMs) + m_timing.stepMs < m_timing.periodMs)
        return;
    m_param.m_nIdleTime.store(0);
    SendWithTimer(MakeLinktestReq(m_param.NextSystemBytes()), EmptyBody());
}
