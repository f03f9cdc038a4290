#include "halvane/hsmsobject/CHsmsMessageHandle.h"

#include <cstring>
#include <optional>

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
        if (!m_param.m_callbackTable.Find(name, &fn, &user))
            return;
        // Passing is the check: a release that closed the gate meanwhile
        // either waits for this callback or is never followed by it.
        const platform::ReleaseGate::Pass pass(m_gate, platform::ReleaseGate::Kind::Callback);
        if (pass)
            fn(name, param1, len1, param2, len2, user);
    } catch (...) {
    }
}

void CHsmsMessageHandle::EnableLinktest(bool on)
{
    if (on)
        m_param.m_hLinktestEnable.Set();
    else
        m_param.m_hLinktestEnable.Reset();
}

// ---------------------------------------------------------------- received frames

bool CHsmsMessageHandle::OnArrival(const HSMS_HEADER& header, uint64_t connection)
{
    // Nothing may escape into the receive thread; a frame whose handling
    // failed (no memory for a response) is simply done.
    try {
        switch (header.sType) {
        case STYPE_DATA:
            return OnDataArrival(header);
        case STYPE_SELECT_REQ:
            return OnSelectReq(header, connection);
        case STYPE_SELECT_RSP:
            return OnSelectRsp(header, connection);
        case STYPE_DESELECT_REQ:
            OnDeselectReq(header, connection);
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
    return false;
}

// Only the frames OnArrival passed on come here: taken data messages, and
// the Select.req or Select.rsp of each select.
void CHsmsMessageHandle::Dispatch(HSMS_HEADER header, const void* body, int length)
{
    try {
        if (header.sType == STYPE_DATA)
            OnDataMessage(header, body, length);
        else if (header.sType == STYPE_SELECT_REQ || header.sType == STYPE_SELECT_RSP)
            ReportSelect();
    } catch (...) {
    }
}

bool CHsmsMessageHandle::Select(uint64_t connection)
{
    std::lock_guard<std::mutex> guard(m_sessionLock);
    if (connection != CurrentConnection())
        return false;
    m_param.m_bSelected.store(CHsmsParam::kSelected);
    EnableLinktest(true);
    return true;
}

void CHsmsMessageHandle::DropSession()
{
    std::lock_guard<std::mutex> guard(m_sessionLock);
    EnableLinktest(false);
    m_param.m_bSelected.store(CHsmsParam::kNotSelected);
}

bool CHsmsMessageHandle::OnDataArrival(HSMS_HEADER header)
{
    if (m_param.m_bSelected.load() == CHsmsParam::kSelected)
        return true;
    SendPlain(MakeRejectReq(header, REJECT_NOT_SELECTED), EmptyBody());
    return false;
}

// The message was taken while the session was selected: a Deselect.req
// behind it does not take it back.
void CHsmsMessageHandle::OnDataMessage(HSMS_HEADER header, const void* body, int length)
{
    const HSMS_MSG_HEAD head = MakeMsgHead(header);
    CallCallback("whenever_Receive", &head, static_cast<int>(sizeof(head)), body, length);
}

// The flag is set before the response leaves, so a data message that the
// peer sends right behind its Select.req is never rejected.
bool CHsmsMessageHandle::OnSelectReq(HSMS_HEADER header, uint64_t connection)
{
    if (!Select(connection))
        return false;
    SendPlain(MakeSelectRsp(header, 0), EmptyBody());
    return true;
}

bool CHsmsMessageHandle::OnSelectRsp(HSMS_HEADER header, uint64_t connection)
{
    return header.headerByte3 == 0 && Select(connection);
}

// The state that follows a connection's select is counted before it is
// handed in, so this "state_Select" is heard before that state or not at all.
// That state is handed in behind the select frame, so the select is lost
// only to Release.
void CHsmsMessageHandle::ReportSelect()
{
    const uint64_t connection = DispatchedConnection();
    m_stateReports.ReportWhen([&] { return connection == m_nHeardConnection.load(); },
                              "state_Select");
}

// A synchronous send inside a state of the transport fails with 39023 on
// every thread that may report it, not only on the transport's own.
void CHsmsMessageHandle::DeliverState(const char* text, const std::string& state)
{
    std::optional<NoSyncSendScope> noSyncSend;
    if (state != "state_Select")
        noSyncSend.emplace(this);
    CallCallback("whenever_State", text, text == nullptr ? 0 : static_cast<int>(std::strlen(text)),
                 state.c_str(), static_cast<int>(state.size()));
}

void CHsmsMessageHandle::OnDeselectReq(HSMS_HEADER header, uint64_t connection)
{
    HSMS_HEADER response;
    {
        std::lock_guard<std::mutex> guard(m_sessionLock);
        if (connection != CurrentConnection())
            return;
        if (m_param.m_bSelected.load() == CHsmsParam::kSelected) {
            m_param.m_bSelected.store(CHsmsParam::kNotSelected);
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
    const HSMS_HEADER response = m_param.m_bSelected.load() == CHsmsParam::kSelected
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

// The selected flag and the linktest change at once; the user hears the
// state behind the frames queued before it, and after the states handed in
// before it.
void CHsmsMessageHandle::OnState(const char*, const char* text, const char* stateName)
{
    std::string name = stateName == nullptr ? std::string() : std::string(stateName);
    if (name == "state_Connect") {
        // The active side selects; the passive side waits for the peer.
        if (!m_param.m_bPassiveMode.load())
            SendWithTimer(MakeSelectReq(m_param.NextSystemBytes()), EmptyBody());
    } else {
        DropSession();
    }
    const uint64_t connection = CurrentConnection();
    std::optional<std::string> copy;
    if (text != nullptr)
        copy.emplace(text);
    m_dispatcher.RunBehindFrames([this, connection, copy = std::move(copy), name = std::move(name)] {
        m_nHeardConnection.store(connection);
        m_stateReports.Report(copy ? copy->c_str() : nullptr, name);
    });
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
