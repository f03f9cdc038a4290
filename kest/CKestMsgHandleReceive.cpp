// The receive side of CKestMsgHandle: engine events, received data messages,
// the S9 error messages and the message list text.

#include <cstring>

#include "common/wrapper/CommonWrapper.h"
#include "kest/CKestMsgHandle.h"
#include "kest/KestLog.h"
#include "kest/codec/NumberText.h"
#include "platform/ReleaseGate.h"

namespace {

constexpr int kRecordLength = static_cast<int>(sizeof(HSMS_MSG_HEAD));
constexpr int kHeaderLength = static_cast<int>(sizeof(HSMS_HEADER));

std::string Decimal(int64_t value)
{
    std::string text;
    AppendInteger(text, value);
    return text;
}

}  // namespace

void CKestMsgHandle::OnEngineEvent(const char* name, const void* param1, int length1,
                                   const void* param2, int length2)
{
    if (name == nullptr)
        return;
    if (std::strcmp(name, "whenever_Receive") == 0) {
        OnReceive(name, param1, length1, param2, length2);
        return;
    }
    if (std::strcmp(name, "whenever_State") == 0 || std::strcmp(name, "whenever_Trace") == 0) {
        if (KestLog().IsEnabled())
            KestLog().TraceState(ConnectionName(), static_cast<const char*>(param2));
        CallCallback(name, const_cast<void*>(param1), const_cast<void*>(param2));
    }
}

void CKestMsgHandle::OnReceive(const char* eventName, const void* record, int recordLength,
                               const void* body, int bodyLength)
{
    if (record == nullptr || recordLength != kRecordLength)
        return;
    HSMS_MSG_HEAD head;
    std::memcpy(&head, record, sizeof head);
    // A peer's S9 error message is never answered with another, which two
    // sides with different device ids would otherwise do forever.
    const bool errorMessage = head.stream == 9;
    if (!errorMessage && head.GetDeviceId() != static_cast<uint32_t>(m_nDeviceID.load())) {
        SendS9(1, &head.header, kHeaderLength);
        return;
    }
    std::string text;
    if (DecodeBody(static_cast<const unsigned char*>(body), body == nullptr ? 0 : bodyLength,
                   &text)) {
        if (!errorMessage)
            SendS9(7, &head.header, kHeaderLength);
        return;
    }
    if (KestLog().IsEnabled()) {
        const std::string connection = ConnectionName();
        KestLog().TraceHeaderR(connection, reinterpret_cast<const unsigned char*>(&head.header));
        KestLog().TraceSecs2R(connection, head.stream, head.function, text.c_str());
    }
    const std::string list = MakeMessageList(head, text);
    CallCallback(eventName, nullptr, const_cast<char*>(list.c_str()));
}

void CKestMsgHandle::SendS9(int function, const void* headerBytes, int length)
{
    const std::string itemText = "B " + BinaryToHexString(headerBytes, length);
    // Through the interface, so that it is encoded, traced and sent like any
    // other message; a failure has nobody to report to.
    static_cast<CKestExport*>(this)->SendAsync(9, function, false, itemText.c_str());
}

void CKestMsgHandle::CallCallback(const char* name, void* param1, void* param2)
{
    KestEventProc fn = nullptr;
    void* user = nullptr;
    if (!m_callbacks.Find(name, &fn, &user))
        return;
    // Passing is the check: a release that closed the gate meanwhile either
    // waits for this callback or is never followed by it.
    const platform::ReleaseGate::Pass pass(m_gate, platform::ReleaseGate::Kind::Callback);
    if (!pass)
        return;
    try {
        fn(name, param1, param2, user);
    } catch (...) {
    }
}

std::string CKestMsgHandle::MakeMessageList(const HSMS_MSG_HEAD& record,
                                            const std::string& itemText)
{
    const std::string stream = Decimal(record.stream);
    const std::string function = Decimal(record.function);
    const std::string wbit = record.wbit != 0 ? "1" : "0";
    const std::string systemBytes = Decimal(static_cast<int32_t>(record.GetSystemBytes()));
    const std::string header = BinaryToHexString(&record.header, kHeaderLength);
    const char* const elements[] = {stream.c_str(),      function.c_str(), wbit.c_str(),
                                    systemBytes.c_str(), header.c_str(),   itemText.c_str()};
    return ListJoin(6, elements);
}
