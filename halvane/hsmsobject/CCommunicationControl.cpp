#include "halvane/hsmsobject/CCommunicationControl.h"

#include <cstring>
#include <new>

#include "common/CommonExports.h"
#include "halvane/commonfunc/SpinWait.h"
#include "halvane/hsmsobject/CCommonData.h"
#include "halvane/hsmsobject/ParseIPv4.h"
#include "platform/TickCount.h"
#include "runtime/vAutoLock.h"

namespace {

constexpr int kHeaderLength = static_cast<int>(sizeof(HSMS_HEADER));
// A synchronous send ends this long after T3 at the latest, counted from its
// call, whatever its send or its deadline do.
constexpr int kWaitGraceMs = 1000;

void CommReceiveCallback(const char* eventName, const void* param1, const void* param2,
                         int length, void* user)
{
    if (eventName == nullptr || user == nullptr || std::strcmp(eventName, "whenever_Receive") != 0)
        return;
    auto* engine = static_cast<CCommunicationControl*>(user);
    CCommunicationControl::NoSyncSendScope reading(engine);
    // Nothing may escape into the transport's thread.
    try {
        engine->OnReceive(param1, param2, length);
    } catch (...) {
    }
}

void CommStateCallback(const char* eventName, const void* param1, const void* param2, int,
                       void* user)
{
    if (eventName == nullptr || user == nullptr || std::strcmp(eventName, "whenever_State") != 0)
        return;
    auto* engine = static_cast<CCommunicationControl*>(user);
    CCommunicationControl::NoSyncSendScope reading(engine);
    try {
        engine->OnCommState(eventName, param1, static_cast<const char*>(param2));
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

// The kind of transaction a reply answers: the SType of its request.
uint8_t RequestKind(const HSMS_HEADER& reply)
{
    return reply.sType == STYPE_DATA ? STYPE_DATA : static_cast<uint8_t>(reply.sType - 1);
}

// Peers send S9 error messages with system bytes of their own: one that
// answers no transaction is a message for the user.
bool IsStream9(const HSMS_HEADER& header)
{
    return header.sType == STYPE_DATA && (header.headerByte2 & 0x7F) == 9;
}

int RemainingMs(uint64_t start, int limitMs)
{
    const uint64_t spent = platform::TickCount() - start;
    return spent >= static_cast<uint64_t>(limitMs) ? 0 : limitMs - static_cast<int>(spent);
}

}  // namespace

CCommunicationControl::NoSyncSendScope::NoSyncSendScope(const CCommunicationControl* engine)
    : m_scope(engine->m_noSyncSendThreads)
{
}

bool CCommunicationControl::IsReadingThread() const
{
    return m_noSyncSendThreads.IsCallingThreadMarked();
}

CCommunicationControl::CCommunicationControl()
{
    Initialise();
}

CCommunicationControl::CCommunicationControl(CCommunicationExport* transport)
    : m_commObject(transport)
{
    Initialise();
}

void CCommunicationControl::Initialise()
{
    // New system bytes skip those whose transaction is still open.
    m_param.SetPendingCheck([this](uint32_t systemBytes) {
        return m_transactions.IsPending(systemBytes);
    });
    m_transactions.NewConnection(m_connectionGate.Current(), CTransactionTable::Link::Unknown);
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

bool CCommunicationControl::OnArrival(const HSMS_HEADER&, uint64_t)
{
    return true;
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
        if (m_param.m_nRunState != CHsmsParam::kRunIdle)
            return HSMS_ERR_ALREADY_STARTED;
        m_param.m_nRunState = CHsmsParam::kRunStarted;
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
        SetRunState(CHsmsParam::kRunIdle);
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
    Shut(true);
    // Every callback can end now. Only then is the transport object
    // destroyed, and sends return "no transport".
    m_commObject.Release();
    EndTransactions();
    m_dispatcher.Join();
}

void CCommunicationControl::Shut(bool closeTransport)
{
    m_dispatcher.Interrupt();
    // A sender waiting for a reply returns now; closing the transport then
    // wakes any sender blocked in it.
    EndTransactions();
    if (closeTransport)
        m_commObject.Close();
}

void CCommunicationControl::EndTransactions()
{
    m_transactions.NewConnection(m_connectionGate.End(), CTransactionTable::Link::Down);
}

// ---------------------------------------------------------------- send path

int CCommunicationControl::SendHsmsMessage(const HSMS_HEADER& header, const CMyString& body)
{
    return SendFrame(&header, body.GetData(), body.GetLength(), m_connectionGate.Current());
}

int CCommunicationControl::SendPlain(const HSMS_HEADER& header, const CMyString& body)
{
    return SendHsmsMessage(header, body);
}

int CCommunicationControl::SendReplyFrame(const HSMS_HEADER& header, const CMyString& body)
{
    const DataHeaderFields fields = ParseDataHeader(header);
    const CDeliveredPrimaries::Choice answers = m_deliveredPrimaries.Choose(
        fields.systemBytes, static_cast<uint8_t>(fields.stream),
        static_cast<uint8_t>(fields.function));
    if (answers.refused)
        return COMM_ERR_SEND;
    const uint64_t connection = answers.connection != 0 ? answers.connection : m_connectionGate.Current();
    const int result = SendFrame(&header, body.GetData(), body.GetLength(), connection);
    using Outcome = CDeliveredPrimaries::Outcome;
    Outcome outcome = Outcome::Sent;
    if (result == COMM_ERR_SEND || (result != 0 && connection != m_connectionGate.Current()))
        outcome = Outcome::Refused;
    else if (result != 0)
        outcome = Outcome::Failed;
    m_deliveredPrimaries.Finish(answers.id, outcome);
    return result;
}

int CCommunicationControl::CheckBody(const void* data, int length)
{
    if (length < 0 || (data == nullptr && length > 0))
        return HSMS_ERR_NULL_PARAM;
    return length > kMaxHsmsBodyLength ? HSMS_ERR_BODY_TOO_LARGE : 0;
}

int CCommunicationControl::SendFrame(const HSMS_HEADER* header, const void* data, int length,
                                     uint64_t connection, int totalMs)
{
    if (header == nullptr || length < 0)
        return HSMS_ERR_NULL_PARAM;
    if (length > kMaxHsmsBodyLength)
        return HSMS_ERR_BODY_TOO_LARGE;
    auto* block = static_cast<unsigned char*>(common_malloc(int64_t{length} + kHeaderLength));
    if (block == nullptr)
        return HSMS_ERR_NO_MEMORY;
    std::memcpy(block, header, kHeaderLength);
    if (data != nullptr && length > 0)
        std::memcpy(block + kHeaderLength, data, static_cast<size_t>(length));
    else if (length > 0)
        std::memset(block + kHeaderLength, 0, static_cast<size_t>(length));
    const int result = SendRaw(block, length + kHeaderLength, connection, totalMs);
    common_free(block);
    return result;
}

int CCommunicationControl::SendRaw(const void* frame, int length, uint64_t connection,
                                   int totalMs)
{
    int result = 0;
    {
        const CConnectionGate::Ticket onItsConnection(m_connectionGate, connection);
        if (onItsConnection)
            result = m_commObject.Send(frame, length, m_param.m_nT8.load(), totalMs);
        else if (onItsConnection.Released())  // written nowhere: being released
            result = HSMS_ERR_NO_COMM;
        else  // written nowhere: its connection has ended
            result = COMM_ERR_SEND;
    }
    // The send may have ended the connection: a reader paused at the
    // high-water mark must go on to see the end.
    if (result != 0)
        m_dispatcher.WakeReader();
    return result;
}

// ---------------------------------------------------------------- transactions

// An asynchronous transaction, armed before the message leaves so that its
// reply always finds it; a failed send leaves none open.
int CCommunicationControl::SendWithTimer(const HSMS_HEADER& header, const CMyString& body)
{
    const uint32_t systemBytes = header.GetSystemBytes();
    const CTransactionTable::Async opened =
        m_transactions.OpenAsync(systemBytes, header.sType, m_param.m_nT3);
    const int result =
        SendFrame(&header, body.GetData(), body.GetLength(), opened.connection);
    if (result != 0)
        m_transactions.Abort(systemBytes, opened.token);
    return result;
}

// A synchronous transaction: returns by T3 + 1 s from its call, with the
// reply, the send's error, 39020 (T3), 39022 (Reject.req) or 39025 (the
// connection ended).
int CCommunicationControl::Transact(const HSMS_HEADER& header, const CMyString& body,
                                    HSMS_HEADER* replyHeader, CMyString* replyBody,
                                    uint64_t startMs)
{
    const uint64_t start = startMs != 0 ? startMs : platform::TickCount();
    if (IsReadingThread())
        return HSMS_ERR_SYNC_ON_RECEIVE_THREAD;
    const uint32_t systemBytes = header.GetSystemBytes();
    const int timeoutMs = m_param.m_nT3;
    const int limitMs = timeoutMs + kWaitGraceMs;
    platform::ManualResetEvent timeoutEvent;
    platform::ManualResetEvent replyEvent;
    CTransactionTable::Sync sync;
    if (!m_transactions.OpenSync(systemBytes, header.sType, timeoutMs, &timeoutEvent, &replyEvent,
                                 &sync))
        return COMM_ERR_SEND;  // no session connected: nothing to send on

    const int sent = SendFrame(&header, body.GetData(), body.GetLength(), sync.connection,
                               RemainingMs(start, limitMs));
    if (sent == 0) {
        CDispatcher::ReplyWait readerGoesOn(m_dispatcher);
        SpinWait([&] { return replyEvent.IsSet(); }, kHandOverSpin);
        platform::ManualResetEvent::WaitAny({&timeoutEvent, &replyEvent},
                                            RemainingMs(start, limitMs));
    }
    CMyString frame(0);
    const auto outcome = m_transactions.CloseSync(systemBytes, sync, replyEvent, &frame);
    if (sent != 0)
        return sent;
    switch (outcome) {
    case CTransactionTable::Outcome::TimedOut:
        return HSMS_ERR_T3_TIMEOUT;
    case CTransactionTable::Outcome::Rejected:
        return HSMS_ERR_NO_REPLY;
    case CTransactionTable::Outcome::ConnectionEnded:
        return HSMS_ERR_CONNECTION_ENDED;
    case CTransactionTable::Outcome::Answered:
        break;
    }
    const int bodyLength = frame.GetLength() - kHeaderLength;
    std::memcpy(replyHeader, frame.GetData(), kHeaderLength);
    replyBody->Resize(0);
    if (bodyLength > 0)
        replyBody->Append(frame.GetData() + kHeaderLength, bodyLength);
    return 0;
}

bool CCommunicationControl::IsReply(const HSMS_HEADER& header)
{
    switch (header.sType) {
    case STYPE_SELECT_RSP:
    case STYPE_DESELECT_RSP:
    case STYPE_LINKTEST_RSP:
        return true;
    case STYPE_DATA: {
        const DataHeaderFields fields = ParseDataHeader(header);
        return fields.stream == 9 || fields.function == 0 || fields.function % 2 == 0;
    }
    default:
        return false;
    }
}

void CCommunicationControl::CancelTransaction(uint32_t systemBytes)
{
    m_transactions.Cancel(systemBytes);
}

// ---------------------------------------------------------------- receive path

void CCommunicationControl::OnReceive(const void* header, const void* body, int length)
{
    if (header == nullptr)
        return;
    if (length < 0)
        length = 0;
    // Idle time is time without a received frame, whatever becomes of it.
    m_param.m_nIdleTime.store(0);
    HSMS_HEADER received;
    std::memcpy(&received, header, kHeaderLength);
    const uint64_t connection = m_connectionGate.Current();

    std::unique_ptr<CMyString> frame = MakeFrame(received, body, length);
    if (IsReply(received)) {
        switch (m_transactions.MatchReply(received.GetSystemBytes(), RequestKind(received),
                                          connection, *frame)) {
        case CTransactionTable::Match::ToWaiter:
            return;
        case CTransactionTable::Match::Async:
            break;
        case CTransactionTable::Match::None:
            if (!IsStream9(received))
                return;  // an unmatched reply is dropped
            break;
        }
    }
    if (OnArrival(received, connection))
        m_dispatcher.Push(std::move(frame), connection);
}

void CCommunicationControl::OnCommState(const char* eventName, const void* text,
                                        const char* stateName)
{
    const bool connected = stateName != nullptr && std::strcmp(stateName, "state_Connect") == 0;
    const uint64_t connection = m_connectionGate.Begin();
    m_transactions.NewConnection(
        connection, connected ? CTransactionTable::Link::Up : CTransactionTable::Link::Down);
    OnState(eventName, static_cast<const char*>(text), stateName);
}

// ---------------------------------------------------------------- dispatch

// Every queued frame is dispatched, also after its connection has ended:
// OnArrival took it while that connection was selected, and the user hears
// that connection's end behind it. Only Release drops what is still queued.
// A data message is remembered before the user gets it, and the callback
// knows which message it answers for (a reply made inside it answers that
// one).
void CCommunicationControl::DispatchQueued(const CMyString& frame, uint64_t connection)
{
    m_nDispatchedConnection.store(connection);
    if (frame.GetLength() < kHeaderLength)
        return;
    HSMS_HEADER header;
    std::memcpy(&header, frame.GetData(), kHeaderLength);
    if (header.sType != STYPE_DATA) {
        DispatchFrame(header, frame);
        return;
    }
    const DataHeaderFields fields = ParseDataHeader(header);
    const uint64_t id = m_deliveredPrimaries.Delivered(
        fields.systemBytes, static_cast<uint8_t>(fields.stream),
        static_cast<uint8_t>(fields.function), fields.wbit, connection);
    const CDeliveredPrimaries::CallbackScope inCallback(m_deliveredPrimaries, id,
                                                        fields.systemBytes, connection);
    DispatchFrame(header, frame);
}

void CCommunicationControl::DispatchFrame(const HSMS_HEADER& header, const CMyString& frame)
{
    try {
        Dispatch(header, frame.GetData() + kHeaderLength, frame.GetLength() - kHeaderLength);
    } catch (...) {
    }
}
