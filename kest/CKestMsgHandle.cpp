/*
 * Implements the Kest object on its engine holder. Sends encode item text into a message body and
 * pass it to the engine; SendSync also decodes the reply body back into message list text for the
 * user. Engine events reach OnEngineEvent through KestEngineCallback. Sends take a pass from
 * m_gate and answer HSMS_ERR_NO_COMM when refused. ReleaseNow releases the engine, waits for
 * running callbacks, then deletes the object. The settings read by SetParam build the connection
 * name used in traces.
 */
#include "kest/CKestMsgHandle.h"

#include <cstring>
#include <vector>

#include "common/wrapper/CommonWrapper.h"
#include "halvane/hsmsobject/HalvaneCodes.h"
#include "kest/KestLog.h"
#include "kest/codec/ItemCodes.h"
#include "kest/codec/ItemDecoder.h"
#include "kest/codec/ItemEncoder.h"
#include "kest/codec/NumberText.h"
#include "runtime/vAutoLock.h"

namespace {

// The engine's callback for all three event names; user is the Kest object.
// Nothing may escape into the engine's threads.
int KestEngineCallback(const char* eventName, const void* param1, int length1,
                       const void* param2, int length2, void* user)
{
    if (user == nullptr)
        return 0;
    try {
        static_cast<CKestMsgHandle*>(user)->OnEngineEvent(eventName, param1, length1, param2,
                                                          length2);
    } catch (...) {
    }
    return 0;
}

}  // namespace

CKestMsgHandle::CKestMsgHandle() = default;

CKestMsgHandle::CKestMsgHandle(CHalvaneExport* engine) : m_engine(engine) {}

CKestMsgHandle::~CKestMsgHandle()
{
    // The engine goes first: its threads call back into this object.
    m_engine.Release();
}

int CKestMsgHandle::Start()
{
    // All three events go to one callback with this object as user, and they are registered before
    // the engine starts.
    for (const char* name : {"whenever_State", "whenever_Receive", "whenever_Trace"})
        m_engine.RegisterCallback(name, KestEngineCallback, this);
    return m_engine.Start();
}

int CKestMsgHandle::SetParam(const char* key, const char* value)
{
    if (key != nullptr && value != nullptr) {
        if (std::strcmp(key, "DeviceID") == 0) {
            m_nDeviceID.store(ReadInt32(value));
        } else if (std::strcmp(key, "EnableLog") == 0) {
            KestLog().SetEnable(ReadInt32(value) != 0);
        } else if (std::strcmp(key, "TcpAddress") == 0) {
            // UpdateConnectionName takes m_settingsLock again while it is held here, so that lock
            // must let the same thread take it twice.
            vAutoLock guard(&m_settingsLock, 0);
            m_strTcpAddress = value;
            UpdateConnectionName();
        } else if (std::strcmp(key, "Port") == 0) {
            vAutoLock guard(&m_settingsLock, 0);
            m_nPort = ReadInt32(value);
            UpdateConnectionName();
        }
    }
    // A null key or value still goes to the engine, which answers it with
    // its own code.
    return m_engine.SetParam(key, value);
}

void CKestMsgHandle::Release()
{
    // m_gate decides when ReleaseNow runs, so this object may already be gone, or go later, once
    // Release returns.
    m_gate.Release([this] { ReleaseNow(); }, "Kest");
}

void CKestMsgHandle::ReleaseNow()
{
    // The engine goes first, then callbacks are closed and the running ones are awaited. Deleting
    // earlier would free this object under a callback still running in it.
    m_engine.ReleaseAfter(m_gate);
    m_gate.CloseToCallbacks();
    m_gate.WaitCallbacks();
    delete this;
}

void CKestMsgHandle::RegisterCallback(const char* name, KestEventProc fn, void* user)
{
    m_callbacks.Add(name, fn, user);
}

int CKestMsgHandle::SendReply(int stream, int function, int systemBytes, const char* itemText)
{
    // A refused pass means the object is being released; the pass is held until this send returns.
    const platform::ReleaseGate::Pass pass(m_gate, platform::ReleaseGate::Kind::Send);
    if (!pass)
        return HSMS_ERR_NO_COMM;
    CMyString body;
    int length = 0;
    if (const int code = EncodeOutgoing(stream, function, itemText, &body, &length); code != 0)
        return code;
    return m_engine.SendReply(stream, function, systemBytes, body.GetData(), length);
}

int CKestMsgHandle::SendAsync(int stream, int function, bool wbit, const char* itemText)
{
    const platform::ReleaseGate::Pass pass(m_gate, platform::ReleaseGate::Kind::Send);
    if (!pass)
        return HSMS_ERR_NO_COMM;
    CMyString body;
    int length = 0;
    if (const int code = EncodeOutgoing(stream, function, itemText, &body, &length); code != 0)
        return code;
    return m_engine.SendAsync(stream, function, wbit, body.GetData(), length);
}

int CKestMsgHandle::SendSync(int stream, int function, bool wbit, const char* itemText,
                             char** reply)
{
    const platform::ReleaseGate::Pass pass(m_gate, platform::ReleaseGate::Kind::Send);
    if (!pass)
        return HSMS_ERR_NO_COMM;
    CMyString body;
    int length = 0;
    if (const int code = EncodeOutgoing(stream, function, itemText, &body, &length); code != 0)
        return code;

    HSMS_MSG_HEAD head;
    head.stream = static_cast<uint8_t>(stream);
    head.function = static_cast<uint8_t>(function);
    head.SetWbit(wbit);
    HSMS_MSG_HEAD replyHead;
    void* replyBody = nullptr;
    int replyLength = 0;
    if (const int code = m_engine.SendSync(&head, body.GetData(), length, &replyHead, &replyBody,
                                           &replyLength);
        code != 0)
        return code;
    // With nowhere to put it, the reply is dropped undecoded, but the engine's buffer is still
    // freed.
    if (reply == nullptr) {
        m_engine.FreeData(replyBody);
        return 0;
    }
    std::string text;
    // DecodeBody returns true for an illegal body. The engine buffer is freed before either
    // outcome, since text already holds what is needed.
    const bool illegal = DecodeBody(static_cast<const unsigned char*>(replyBody), replyLength, &text);
    m_engine.FreeData(replyBody);
    if (illegal) {
        // An undecodable reply is answered with an S9 message of function 7 carrying the reply's
        // header bytes, and the user gets KEST_ERR_ILLEGAL_REPLY.
        SendS9(7, &replyHead.header, sizeof replyHead.header);
        return KEST_ERR_ILLEGAL_REPLY;
    }
    if (KestLog().IsEnabled())
        KestLog().TraceSecs2R(ConnectionName(), replyHead.stream, replyHead.function,
                              text.c_str());
    const std::string list = MakeMessageList(replyHead, text);
    *reply = static_cast<char*>(CommonMallocCopy(static_cast<int64_t>(list.size() + 1), list.c_str()));
    return 0;
}

void CKestMsgHandle::FreeData(void* p)
{
    // Null is accepted and does nothing.
    if (p != nullptr)
        common_free(p);
}

int CKestMsgHandle::EncodeOutgoing(int stream, int function, const char* itemText,
                                   CMyString* body, int* bodyLength) const
{
    if (const int code = EncodeBody(itemText, body, bodyLength); code != 0)
        return code;
    // The trace is built only when logging is on, and only after the body encoded, so a failed
    // encode is never traced.
    if (KestLog().IsEnabled())
        KestLog().TraceSecs2S(ConnectionName(), stream, function, itemText);
    return 0;
}

int CKestMsgHandle::EncodeBody(const char* itemText, CMyString* body, int* bodyLength)
{
    *bodyLength = 0;
    std::vector<unsigned char> bytes;
    if (const int code = EncodeItemText(itemText, bytes); code != 0)
        return code;
    // What one message can carry.
    if (bytes.size() > static_cast<size_t>(kMaxHsmsBodyLength))
        return KEST_ERR_BUFFER_FULL;
    // The size check above keeps this cast within int range: at most 64 MiB.
    const int length = static_cast<int>(bytes.size());
    // The body takes the exact length; an empty item list gives an empty body and no copy.
    body->Resize(length);
    if (length > 0)
        std::memcpy(body->GetData(), bytes.data(), bytes.size());
    *bodyLength = length;
    return 0;
}

bool CKestMsgHandle::DecodeBody(const unsigned char* body, int length, std::string* text)
{
    // A negative length is read as an empty body.
    return DecodeMessageBody(body, length < 0 ? 0 : static_cast<size_t>(length), *text);
}

void CKestMsgHandle::UpdateConnectionName()
{
    vAutoLock guard(&m_settingsLock, 0);
    m_strConnection = m_strTcpAddress + "_" + Int64ToString(m_nPort);
}

std::string CKestMsgHandle::ConnectionName() const
{
    vAutoLock guard(&m_settingsLock, 0);
    // Returns a copy, so the caller keeps a stable name even if SetParam changes it meanwhile.
    return m_strConnection;
}
