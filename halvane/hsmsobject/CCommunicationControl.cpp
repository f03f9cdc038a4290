#include "halvane/hsmsobject/CCommunicationControl.h"

#include <cstring>
#include <new>

#include "common/CommonExports.h"
#include "halvane/commonfunc/SpinWait.h"
#include "halvane/hsmsobject/CCommonData.h"
#include "halvane/hsmsobject/HalvaneCodes.h"
#include "halvane/hsmsobject/ParseIPv4.h"
#include "platform/Thread.h"
#include "runtime/vAutoLock.h"

namespace {

constexpr int kHeaderLength = static_cast<int>(sizeof(HSMS_HEADER));
// A synchronous wait ends this long after T3 even if its deadline got lost.
constexpr int kWaitGraceMs = 1000;
// How long a dispatcher with nothing to do waits for the next frame.
constexpr int kDispatcherIdleMs = 2000;

void CommReceiveCallback(const char* eventName, const void* param1, const void* param2,
                         int length, void* user)
{
    if (eventName == nullptr || user == nullptr || std::strcmp(eventName, "whenever_Receive") != 0)
        return;
    // Nothing may escape into the transport's thread.
    try {
        static_cast<CCommunicationControl*>(user)->OnReceive(param1, param2, length);
    } catch (...) {
    }
}

void CommStateCallback(const char* eventName, const void* param1, const void* param2, int,
                       void* user)
{
    if (eventName == nullptr || user == nullptr || std::strcmp(eventName, "whenever_State") != 0)
        return;
    try {
        static_cast<CCommunicationControl*>(user)->OnCommState(
            eventName, param1, static_cast<const char*>(param2));
    } catch (...) {
    }
}

// A frame as the queue and the reply table keep it: header, then body.
std::unique_ptr<CMyString> MakeFrame(const HSMS_HEADER& header, const void* body, int length)
{
    auto frame = std::make_unique<CMyString>(kHeaderLength + length);
    frame->Append(&header, kHeaderLength);
    if (body != nullptr && length > 0)
        frame->Append(body, length);
    else if (length > 0)
        frame->Resize(kHeaderLength + length);
    return frame;
}

}  // namespace

CCommunicationControl::CCommunicationControl()
{
    InstallPendingCheck();
}

CCommunicationControl::CCommunicationControl(CCommunicationExport* transport)
    : m_commObject(transport)
{
    InstallPendingCheck();
}

// New system bytes skip those whose transaction is still open.
void CCommunicationControl::InstallPendingCheck()
{
    m_param.SetPendingCheck([this](uint32_t systemBytes) {
        return m_timerUser.IsPending(systemBytes);
    });
}

CCommunicationControl::~CCommunicationControl()
{
    // Normally Release has run already; this covers an object destroyed
    // without it, before the tables and the transport go.
    CCommunicationControl::Release();
}

int64_t CCommunicationControl::Reserved(int)
{
    return 0;
}

void CCommunicationControl::Dispatch(HSMS_HEADER, const void*, int) {}

void CCommunicationControl::OnState(const char*, const char*, const char*) {}

// ---------------------------------------------------------------- start

void CCommunicationControl::SetRunState(int state)
{
    vAutoLock guard(&m_param.m_startLock);
    m_param.m_nRunState = state;
}

int64_t CCommunicationControl::Start()
{
    {
        vAutoLock guard(&m_param.m_startLock);
        if (m_param.m_nRunState != 1)
            return HSMS_ERR_ALREADY_STARTED;
        m_param.m_nRunState = 2;
    }
    int result = 0;
    if (!TheCommonData().StartSocketLibrary())
        result = HSMS_ERR_SOCKET_INIT;
    else if (m_param.m_nPort <= 0)
        result = HSMS_ERR_BAD_PORT;
    else
        result = RegisterCommCallbacks();
    if (result == 0) {
        START_PARAM param{};
        param.passiveMode = m_param.m_bPassiveMode ? 1 : 0;
        ParseIPv4(m_param.m_strTcpAddress.c_str(), param.ipAddress);
        param.port = m_param.m_nPort;
        result = m_commObject.Open(param);
    }
    if (result != 0)
        SetRunState(1);
    return result;
}

int CCommunicationControl::RegisterCommCallbacks()
{
    int result = m_commObject.RegisterCallback("whenever_State", CommStateCallback, this);
    if (result != 0)
        return result;
    return m_commObject.RegisterCallback("whenever_Receive", CommReceiveCallback, this);
}

int64_t CCommunicationControl::SetParam(const char* key, const char* value)
{
    return m_param.SetParam(key, value);
}

void CCommunicationControl::RegisterCallback(const char* name, HsmsEventProc fn, void* user)
{
    m_param.m_callbackTable.Add(name, fn, user);
}

// ---------------------------------------------------------------- release

void CCommunicationControl::Release()
{
    m_hDispatchStop.Set();
    m_messageQueue.Interrupt();
    // Closing first wakes any sender blocked in the transport; only then is
    // the transport object destroyed, and sends return "no transport".
    m_commObject.Release();
    std::lock_guard<std::mutex> guard(m_dispatcherLock);
    platform::JoinThread(m_dispatcher);
}

// ---------------------------------------------------------------- send path

int CCommunicationControl::SendHsmsMessage(const HSMS_HEADER& header, const CMyString& body)
{
    return SendFrame(&header, body.GetData(), body.GetLength());
}

int CCommunicationControl::SendPlain(const HSMS_HEADER& header, const CMyString& body)
{
    return SendHsmsMessage(header, body);
}

int CCommunicationControl::SendFrame(const HSMS_HEADER* header, const void* data, int length)
{
    if (header == nullptr || length < 0 || length > kMaxBodyLength)
        return HSMS_ERR_NULL_PARAM;
    vAutoLock guard(&m_param.m_sendLock);
    auto* block = static_cast<unsigned char*>(common_malloc(int64_t{length} + kHeaderLength));
    if (block == nullptr)
        return HSMS_ERR_NO_MEMORY;
    std::memcpy(block, header, kHeaderLength);
    if (data != nullptr && length > 0)
        std::memcpy(block + kHeaderLength, data, static_cast<size_t>(length));
    else if (length > 0)
        std::memset(block + kHeaderLength, 0, static_cast<size_t>(length));
    const int result = SendRaw(block, length + kHeaderLength);
    common_free(block);
    return result;
}

int CCommunicationControl::SendRaw(const void* frame, int length)
{
    vAutoLock guard(&m_param.m_sendLock);
    return m_commObject.Send(frame, length);
}

// ---------------------------------------------------------------- transactions

void CCommunicationControl::AddDeadline(uint32_t systemBytes, int timeoutMs,
                                        platform::ManualResetEvent* event)
{
    m_timerUser.AddTimer(systemBytes, timeoutMs, event);
}

bool CCommunicationControl::RemoveDeadline(uint32_t systemBytes)
{
    return m_timerUser.RemoveTimer(systemBytes);
}

// An asynchronous transaction: a deadline without event, armed before the
// message leaves so that its reply always finds it.
int CCommunicationControl::SendWithTimer(const HSMS_HEADER& header, const CMyString& body)
{
    const uint32_t systemBytes = header.GetSystemBytes();
    ArmTransaction(m_param.m_nT3, systemBytes);
    const int result = SendHsmsMessage(header, body);
    if (result != 0)
        RemoveDeadline(systemBytes);
    return result;
}

void CCommunicationControl::ArmTransaction(int timeoutMs, uint32_t systemBytes)
{
    AddDeadline(systemBytes, timeoutMs, nullptr);
}

// A synchronous transaction. Whatever ends it (reply, T3, Reject.req, a
// failed send), the deadline, the waiter and any stored reply are gone when
// it returns, so a later transaction with the same system bytes starts clean.
int CCommunicationControl::Transact(const HSMS_HEADER& header, const CMyString& body,
                                    HSMS_HEADER* replyHeader, CMyString* replyBody)
{
    const uint32_t systemBytes = header.GetSystemBytes();
    const int timeoutMs = m_param.m_nT3;
    platform::ManualResetEvent timeoutEvent;
    platform::ManualResetEvent replyEvent;
    AddDeadline(systemBytes, timeoutMs, &timeoutEvent);
    const bool registered = m_waiterTable.Add(systemBytes, &replyEvent);

    const int sent = SendHsmsMessage(header, body);
    if (sent == 0) {
        SpinWait([&] { return replyEvent.IsSet(); }, kHandOverSpin);
        WaitReply(timeoutEvent, replyEvent, timeoutMs + kWaitGraceMs);
    }

    // After RemoveDeadline the timer holds no pointer to timeoutEvent. The
    // waiter is taken either here, and then nobody sets replyEvent, or by
    // DeliverReply or CancelTransaction, which set it right after releasing
    // m_transactionLock: then this frame must wait for that Set.
    RemoveDeadline(systemBytes);
    CMyString frame(0);
    bool answered = false;
    bool takenByOther = false;
    {
        std::lock_guard<std::mutex> guard(m_transactionLock);
        platform::ManualResetEvent* own = nullptr;
        takenByOther = registered && !m_waiterTable.Take(systemBytes, &own);
        answered = m_replyTable.Take(systemBytes, &frame);
    }
    if (takenByOther)
        replyEvent.Wait(-1);
    if (sent != 0)
        return sent;
    if (!answered)
        return replyEvent.IsSet() ? HSMS_ERR_NO_REPLY : HSMS_ERR_T3_TIMEOUT;

    const int bodyLength = frame.GetLength() - kHeaderLength;
    std::memcpy(replyHeader, frame.GetData(), kHeaderLength);
    replyBody->Resize(0);
    if (bodyLength > 0)
        replyBody->Append(frame.GetData() + kHeaderLength, bodyLength);
    return 0;
}

// True when the reply event ended the wait; the timeout event wins a tie.
bool CCommunicationControl::WaitReply(platform::ManualResetEvent& timeoutEvent,
                                      platform::ManualResetEvent& replyEvent, int limitMs)
{
    return platform::ManualResetEvent::WaitAny({&timeoutEvent, &replyEvent}, limitMs) == 1;
}

bool CCommunicationControl::IsReply(const HSMS_HEADER& header)
{
    switch (header.sType) {
    case STYPE_SELECT_RSP:
    case STYPE_DESELECT_RSP:
    case STYPE_LINKTEST_RSP:
        return true;
    case STYPE_DATA: {
        uint32_t systemBytes = 0;
        int stream = 0;
        int function = 0;
        bool wbit = false;
        int sessionId = 0;
        ParseDataHeader(header, systemBytes, stream, function, wbit, sessionId);
        return stream == 9 || function == 0 || function % 2 == 0;
    }
    default:
        return false;
    }
}

// Removing the deadline decides the transaction: of expiry, reply and
// cancellation only the first to remove it acts.
bool CCommunicationControl::IsStaleReply(uint32_t systemBytes)
{
    return !RemoveDeadline(systemBytes);
}

// The event is set after the lock is released, so that the woken sender does
// not block on it at once; Transact waits for the Set (see there).
bool CCommunicationControl::DeliverReply(uint32_t systemBytes, const CMyString& frame)
{
    platform::ManualResetEvent* event = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_transactionLock);
        if (!m_waiterTable.Take(systemBytes, &event) || event == nullptr)
            return false;
        m_replyTable.Put(systemBytes, frame);
    }
    event->Set();
    return true;
}

void CCommunicationControl::CancelTransaction(uint32_t systemBytes)
{
    if (!RemoveDeadline(systemBytes))
        return;
    platform::ManualResetEvent* event = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_transactionLock);
        if (!m_waiterTable.Take(systemBytes, &event) || event == nullptr)
            return;
    }
    event->Set();
}

// ---------------------------------------------------------------- receive path

void CCommunicationControl::OnReceive(const void* header, const void* body, int length)
{
    if (header == nullptr)
        return;
    if (length < 0)
        length = 0;
    HSMS_HEADER received;
    std::memcpy(&received, header, kHeaderLength);
    const uint32_t systemBytes = received.GetSystemBytes();
    const uint64_t connection = m_nConnection.load();

    std::unique_ptr<CMyString> frame;
    if (IsReply(received)) {
        if (IsStaleReply(systemBytes))
            return;
        frame = MakeFrame(received, body, length);
        if (DeliverReply(systemBytes, *frame))
            return;
    }
    if (frame == nullptr)
        frame = MakeFrame(received, body, length);
    if (m_messageQueue.Push(std::move(frame), connection))
        StartDispatcher();
}

void CCommunicationControl::OnCommState(const char* eventName, const void* text,
                                        const char* stateName)
{
    m_nConnection.fetch_add(1);
    OnState(eventName, static_cast<const char*>(text), stateName);
}

// ---------------------------------------------------------------- dispatch

// Called by the receive thread when the queue had no dispatcher at work. The
// previous dispatcher has already left its loop, so joining it is short.
void CCommunicationControl::StartDispatcher()
{
    std::lock_guard<std::mutex> guard(m_dispatcherLock);
    platform::JoinThread(m_dispatcher);
    if (m_hDispatchStop.IsSet()) {
        m_messageQueue.DispatcherGone();
        return;
    }
    m_nDispatcherCount.fetch_add(1);
    if (!platform::StartThread(m_dispatcher, [this] { DispatchThread(); })) {
        // The frames stay queued for the next dispatcher.
        m_nDispatcherCount.fetch_sub(1);
        m_messageQueue.DispatcherGone();
    }
}

void CCommunicationControl::DispatchThread()
{
    std::unique_ptr<CMyString> frame;
    uint64_t connection = 0;
    for (;;) {
        if (m_hDispatchStop.IsSet()) {
            m_messageQueue.DispatcherGone();
            break;
        }
        if (!m_messageQueue.Pop(&frame, &connection, kDispatcherIdleMs))
            break;
        if (connection == m_nConnection.load()) {
            m_nDispatchedConnection.store(connection);
            DispatchFrame(*frame);
        }
        frame.reset();
    }
    m_nDispatcherCount.fetch_sub(1);
}

void CCommunicationControl::DispatchFrame(const CMyString& frame)
{
    if (frame.GetLength() < kHeaderLength)
        return;
    HSMS_HEADER header;
    std::memcpy(&header, frame.GetData(), kHeaderLength);
    try {
        Dispatch(header, frame.GetData() + kHeaderLength, frame.GetLength() - kHeaderLength);
    } catch (...) {
    }
}
