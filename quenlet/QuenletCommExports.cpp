// The communication-object exports. No exception leaves them: the creator
// gives null, the sends give the engine's code for exhausted memory. Each
// send holds the object's send pass for its whole length, the engine's
// reply body freed too: the release waits for it.

#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "common/wrapper/CommonWrapper.h"
#include "halvane/hsmsobject/HalvaneCodes.h"
#include "platform/Export.h"
#include "quenlet/CHsmsObjectEx.h"
#include "quenlet/CSecsData.h"
#include "quenlet/quenlet.h"

namespace {

// The address is a fixed field of 24 bytes; it need not end with a zero.
constexpr size_t kAddressField = 24;

// The handle is the object's address as QL_CreateCommObject returned it.
CHsmsObjectEx* AsComm(void* handle)
{
    return static_cast<CHsmsObjectEx*>(handle);
}

HSMS_MSG_HEAD MakeRequestHead(const SECS_MSG_INFO& info)
{
    HSMS_MSG_HEAD head;
    // Cleared first so every field not set here starts at zero; the sends read the system bytes
    // back from head after the engine call.
    head.Clear();
    // Narrowed to 8 bits: a stream of 257 goes out as 1.
    head.stream = static_cast<uint8_t>(info.stream);
    head.function = static_cast<uint8_t>(info.function);
    head.SetWbit(info.wbit != 0);
    return head;
}

// Hands the engine's reply body back to the engine's heap on every path.
class EngineBody {
public:
    explicit EngineBody(CHsmsObject& owner) : m_owner(owner) {}
    // Runs on every return and on a throw, so the reply body goes back to the engine even when
    // copying it into a CSecsData fails.
    ~EngineBody() { m_owner.FreeData(m_body); }
    EngineBody(const EngineBody&) = delete;
    EngineBody& operator=(const EngineBody&) = delete;

    void* m_body = nullptr;
    int m_length = 0;

private:
    CHsmsObject& m_owner;
};

void FillReplyInfo(const HSMS_MSG_HEAD& head, SECS_MSG_INFO& info)
{
    info.stream = head.stream;
    info.function = head.function;
    info.systemBytes = head.GetSystemBytes();
    // The raw header bytes go along too, as OnReceive does for a received message.
    std::memcpy(info.header, &head.header, sizeof info.header);
}

int Start(CHsmsObjectEx& comm, int T3, int T5, int T6, int T7, int passive, int port,
          int deviceId, const char* address)
{
    // strnlen stops at 24 bytes, so an address filling the field with no zero yields 24
    // characters; null gives an empty address.
    const std::string addressText =
        address == nullptr ? std::string() : std::string(address, strnlen(address, kAddressField));
    // Every setting goes to the engine as text, numbers through Int64ToString and the passive flag
    // as 1 or 0.
    const std::pair<const char*, std::string> settings[] = {
        {"Port", Int64ToString(port)},
        {"PassiveMode", passive != 0 ? "1" : "0"},
        {"TcpAddress", addressText},
        {"DeviceID", Int64ToString(deviceId)},
        {"T3", Int64ToString(T3)},
        {"T5", Int64ToString(T5)},
        {"T6", Int64ToString(T6)},
        {"T7", Int64ToString(T7)},
    };
    // The engine checks and clamps the values itself; its answers here say
    // nothing that Start does not say again.
    for (const auto& [key, value] : settings)
        comm.SetParam(key, value.c_str());
    return comm.StartEngine();
}

int SendSync(CHsmsObjectEx& comm, SECS_MSG_INFO& info, const CSecsData& data,
             SECS_MSG_INFO* replyInfo, void** replyDataObject)
{
    HSMS_MSG_HEAD head = MakeRequestHead(info);
    HSMS_MSG_HEAD replyHead;
    replyHead.Clear();
    // Declared before the send so the body is handed back on whatever path follows.
    EngineBody reply(comm);
    const CMyString& body = data.GetItemBuffer();
    const int result = comm.SendSync(&head, body.GetData(), body.GetLength(), &replyHead,
                                     &reply.m_body, &reply.m_length);
    // Written back before the result is checked, so the caller gets the system bytes on failure
    // too.
    info.systemBytes = head.GetSystemBytes();
    if (result != 0)
        return result;

    // The copy is made before anything is written, so a failure leaves the
    // caller's outputs as they were.
    std::unique_ptr<CSecsData> copy;
    // A reply without a body, or a null replyDataObject, gives no copy, and *replyDataObject is
    // left untouched.
    if (reply.m_body != nullptr && replyDataObject != nullptr)
        copy = std::make_unique<CSecsData>(reply.m_body, reply.m_length);
    if (replyInfo != nullptr)
        FillReplyInfo(replyHead, *replyInfo);
    // Ownership of the new data object passes to the caller.
    if (copy)
        *replyDataObject = copy.release();
    return 0;
}

}  // namespace

SECS_EXPORT void* QL_CreateCommObject(void)
{
    try {
        // Any exception, from new or from the constructor, becomes a null handle.
        return new CHsmsObjectEx();
    } catch (...) {
        return nullptr;
    }
}

SECS_EXPORT void QL_ReleaseCommObject(void* commObject)
{
    // The object may be gone when this returns, or be deleted later on a thread of its own when
    // called from one of its callbacks.
    if (commObject != nullptr)
        AsComm(commObject)->Release();
}

SECS_EXPORT int QL_Start(void* commObject, int T3, int T5, int T6, int T7, int /*reserved*/,
                         int passive, int port, int deviceId, const char* address)
{
    if (commObject == nullptr)
        return QL_ERR_NULL_HANDLE;
    try {
        return Start(*AsComm(commObject), T3, T5, T6, T7, passive, port, deviceId, address);
    } catch (...) {
        return HSMS_ERR_NO_MEMORY;
    }
}

SECS_EXPORT int QL_SetCallbackObject(void* commObject, QL_ReceiveCallback recv,
                                     QL_StateCallback state, void* user)
{
    if (commObject == nullptr)
        return QL_ERR_NULL_HANDLE;
    AsComm(commObject)->SetCallbackObject(recv, state, user);
    return 0;
}

SECS_EXPORT int QL_SendAsyncMessage(void* commObject, SECS_MSG_INFO* info, void* dataObject)
{
    if (commObject == nullptr || info == nullptr || dataObject == nullptr)
        return QL_ERR_NULL_HANDLE;
    // The pass lives until return, so a release begun meanwhile waits for this send to end.
    const auto pass = AsComm(commObject)->EnterSend();
    if (!pass) {
        // A refused send reports zero system bytes along with HSMS_ERR_NO_COMM.
        info->systemBytes = 0;  // none assigned
        return HSMS_ERR_NO_COMM;
    }
    try {
        HSMS_MSG_HEAD head = MakeRequestHead(*info);
        const CMyString& body = static_cast<CSecsData*>(dataObject)->GetItemBuffer();
        const int result = AsComm(commObject)->SendAsync(&head, body.GetData(), body.GetLength());
        info->systemBytes = head.GetSystemBytes();
        return result;
    } catch (...) {
        return HSMS_ERR_NO_MEMORY;
    }
}

SECS_EXPORT int QL_SendSyncMessage(void* commObject, SECS_MSG_INFO* info, void* dataObject,
                                   SECS_MSG_INFO* replyInfo, void** replyDataObject)
{
    // replyInfo and replyDataObject may be null; each is then skipped.
    if (commObject == nullptr || info == nullptr || dataObject == nullptr)
        return QL_ERR_NULL_HANDLE;
    const auto pass = AsComm(commObject)->EnterSend();
    if (!pass) {
        info->systemBytes = 0;  // none assigned
        return HSMS_ERR_NO_COMM;
    }
    try {
        // SendSync's locals, the reply body among them, go before the pass does, so the body is
        // freed while a release still waits.
        return SendSync(*AsComm(commObject), *info, *static_cast<CSecsData*>(dataObject),
                        replyInfo, replyDataObject);
    } catch (...) {
        return HSMS_ERR_NO_MEMORY;
    }
}

// info comes by value; only stream, function and system bytes are read, and its wbit is not.
SECS_EXPORT int QL_SendReplyMessage(void* commObject, SECS_MSG_INFO info, void* dataObject)
{
    if (commObject == nullptr || dataObject == nullptr)
        return QL_ERR_NULL_HANDLE;
    const auto pass = AsComm(commObject)->EnterSend();
    if (!pass)
        return HSMS_ERR_NO_COMM;
    try {
        HSMS_MSG_HEAD head;
        head.Clear();
        head.stream = static_cast<uint8_t>(info.stream);
        head.function = static_cast<uint8_t>(info.function);
        // The system bytes are the caller's, taken over rather than assigned anew by the engine as
        // for a request.
        head.SetSystemBytes(static_cast<int>(info.systemBytes));
        const CMyString& body = static_cast<CSecsData*>(dataObject)->GetItemBuffer();
        return AsComm(commObject)->SendReply(head, body.GetData(), body.GetLength());
    } catch (...) {
        return HSMS_ERR_NO_MEMORY;
    }
}
