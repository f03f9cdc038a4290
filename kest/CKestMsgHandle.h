#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "halvane/commonfunc/HSMS_MSG_HEAD.h"
#include "kest/CCallbackTable.h"
#include "kest/CHsmsEngineHolder.h"
#include "kest/CKestExport.h"
#include "platform/ReleaseGate.h"
#include "runtime/CMyString.h"
#include "runtime/vCritical.h"

// The object behind CKestExport: owns one engine object, encodes item list
// text for the sends, turns the engine's events into the user's callbacks
// and answers a wrong device id with S9F1 and an illegal body with S9F7.
//
// Threads: the operations run on the caller's thread; OnEngineEvent on the
// engine's dispatcher (data messages, "state_Select") and on the transport's
// threads or the releasing thread (other states; a state that came while
// another was being heard arrives on the thread that reported that one),
// several at a time. The
// settings those threads read may change meanwhile: m_nDeviceID is an
// atomic; m_settingsLock guards m_strTcpAddress, m_nPort and
// m_strConnection. m_callbacks has its own lock. No lock is held while a
// callback runs or the engine is called. Every user callback and every send
// passes m_gate: Release closes it to sends (a send begun afterwards fails at
// once with 39013), closes the engine so that the sends in progress return,
// waits for them and only then releases the engine and the object. From
// inside one of the user's callbacks it closes the gate to callbacks too and
// does the rest on a thread of its own, once the callbacks running have
// returned.
class CKestMsgHandle : public CKestExport {
public:
    CKestMsgHandle();
    // Over an engine object of the caller's (tests).
    explicit CKestMsgHandle(CHalvaneExport* engine);
    virtual ~CKestMsgHandle();
    CKestMsgHandle(const CKestMsgHandle&) = delete;
    CKestMsgHandle& operator=(const CKestMsgHandle&) = delete;

    int Start() override;
    int SetParam(const char* key, const char* value) override;
    void Release() override;
    void RegisterCallback(const char* name, KestEventProc fn, void* user) override;
    int SendReply(int stream, int function, int systemBytes, const char* itemText) override;
    int SendAsync(int stream, int function, bool wbit, const char* itemText) override;
    int SendSync(int stream, int function, bool wbit, const char* itemText,
                 char** reply) override;
    void FreeData(void* p) override;

    // The engine's events, routed here by KestEngineCallback.
    void OnEngineEvent(const char* name, const void* param1, int length1, const void* param2,
                       int length2);

    // Item list text to body bytes: 0, or the encoder's code with nothing
    // in the body. A null text gives an empty body.
    static int EncodeBody(const char* itemText, CMyString* body, int* bodyLength);
    // True when the body is illegal.
    static bool DecodeBody(const unsigned char* body, int length, std::string* text);
    static std::string MakeMessageList(const HSMS_MSG_HEAD& record, const std::string& itemText);

private:
    void OnReceive(const char* eventName, const void* record, int recordLength,
                   const void* body, int bodyLength);
    // EncodeBody for a message about to go out, traced when tracing is on.
    int EncodeOutgoing(int stream, int function, const char* itemText, CMyString* body,
                       int* bodyLength) const;
    void SendS9(int function, const void* headerBytes, int length);
    void CallCallback(const char* name, void* param1, void* param2);
    void UpdateConnectionName();
    std::string ConnectionName() const;
    void ReleaseNow();

    CHsmsEngineHolder m_engine;
    kest::CCallbackTable m_callbacks;
    std::atomic<int32_t> m_nDeviceID{0};
    mutable vCritical m_settingsLock;
    std::string m_strTcpAddress;
    int m_nPort = 0;
    std::string m_strConnection;
    platform::ReleaseGate m_gate;
};
