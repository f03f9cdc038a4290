#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "communication/CCommunicationExport.h"
#include "halvane/CHalvaneExport.h"
#include "halvane/commonfunc/CHsmsParam.h"
#include "halvane/commonfunc/HSMS_HEADER.h"
#include "halvane/commonfunc/timer/CLoopTimerUser.h"
#include "halvane/hsmsobject/CCommObject.h"
#include "halvane/hsmsobject/CMessageQueue.h"
#include "halvane/hsmsobject/CReplyTable.h"
#include "halvane/hsmsobject/CWaiterTable.h"
#include "platform/Event.h"
#include "runtime/CMyString.h"

// The core of an engine object: one transport, the send path, reply matching
// and transactions, the received-frame queue and its dispatcher, Release.
//
// Threads:
// - user threads: Start, SetParam, RegisterCallback, sends, Release;
// - Communication's receive thread: OnReceive; its threads and the releasing
//   thread: OnCommState;
// - the dispatcher thread (at most one at a time): Dispatch; it is started
//   by the receive thread when frames arrive and none is at work, and ends
//   when the queue has stayed empty for a while or Release begins;
// - the process timer's thread sets the timeout events of transactions;
// - the session layer's linktest thread sends.
// Locks: m_param.m_startLock for the run state at Start; m_param.m_sendLock
// for one frame; each table's own lock for one operation; m_transactionLock
// pairs a waiter with its stored reply (DeliverReply, CancelTransaction and
// the end of Transact), so a reply is either taken by its waiter or never
// stored; m_dispatcherLock guards m_dispatcher. No lock is held while
// Dispatch, OnState or a user callback runs.
class CCommunicationControl : public CHalvaneExport {
public:
    CCommunicationControl(const CCommunicationControl&) = delete;
    CCommunicationControl& operator=(const CCommunicationControl&) = delete;

    int64_t Start() override;
    int64_t SetParam(const char* key, const char* value) override;
    // Stops dispatching, closes and releases the transport, waits for the
    // dispatcher. No callback runs after it returns. Idempotent.
    void Release() override;
    void RegisterCallback(const char* name, HsmsEventProc fn, void* user) override;

    virtual ~CCommunicationControl();
    virtual int64_t Reserved(int);
    // Hooks of the session layer.
    virtual void Dispatch(HSMS_HEADER header, const void* body, int length);
    virtual void OnState(const char* eventName, const char* text, const char* stateName);

    // Send path: one frame of header and body under the send lock.
    int SendHsmsMessage(const HSMS_HEADER& header, const CMyString& body);
    int SendPlain(const HSMS_HEADER& header, const CMyString& body);
    int SendFrame(const HSMS_HEADER* header, const void* data, int length);
    int SendRaw(const void* frame, int length);

    // Transactions: see CCommunicationControl.cpp.
    int SendWithTimer(const HSMS_HEADER& header, const CMyString& body);
    void ArmTransaction(int timeoutMs, uint32_t systemBytes);
    int Transact(const HSMS_HEADER& header, const CMyString& body, HSMS_HEADER* replyHeader,
                 CMyString* replyBody);
    bool WaitReply(platform::ManualResetEvent& timeoutEvent,
                   platform::ManualResetEvent& replyEvent, int limitMs);
    static bool IsReply(const HSMS_HEADER& header);
    bool IsStaleReply(uint32_t systemBytes);
    bool DeliverReply(uint32_t systemBytes, const CMyString& frame);
    void CancelTransaction(uint32_t systemBytes);

    // Called by the transport on its threads.
    void OnReceive(const void* header, const void* body, int length);
    void OnCommState(const char* eventName, const void* text, const char* stateName);

protected:
    // Binds the "Communication" library for its transport object.
    CCommunicationControl();
    // Uses a transport object of the caller's, which it then owns.
    explicit CCommunicationControl(CCommunicationExport* transport);

    // Every transport state starts a new connection; frames received under an
    // earlier one are not dispatched.
    uint64_t CurrentConnection() const { return m_nConnection.load(); }
    // The connection of the frame the dispatcher is handling now.
    uint64_t DispatchedConnection() const { return m_nDispatchedConnection.load(); }

    CHsmsParam m_param;
    CCommObject m_commObject;
    CWaiterTable m_waiterTable;
    CReplyTable m_replyTable;
    platform::ManualResetEvent m_hDispatchStop;
    CMessageQueue m_messageQueue;
    std::atomic<long> m_nDispatcherCount{0};

private:
    void InstallPendingCheck();
    void SetRunState(int state);
    int RegisterCommCallbacks();
    void StartDispatcher();
    void DispatchThread();
    void DispatchFrame(const CMyString& frame);
    void AddDeadline(uint32_t systemBytes, int timeoutMs, platform::ManualResetEvent* event);
    bool RemoveDeadline(uint32_t systemBytes);

    std::mutex m_transactionLock;
    std::mutex m_dispatcherLock;
    std::thread m_dispatcher;
    std::atomic<uint64_t> m_nConnection{1};
    std::atomic<uint64_t> m_nDispatchedConnection{0};
    // Last member: this object stays a user of the process timer, keying its
    // deadlines by its own serial, until everything else has gone.
    CLoopTimerUser m_timerUser;
};

// Largest body a send accepts: what our own receiver takes in.
constexpr int kMaxBodyLength = 64 * 1024 * 1024;
