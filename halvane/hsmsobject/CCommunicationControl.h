#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "communication/CCommunicationExport.h"
#include "halvane/CHalvaneExport.h"
#include "halvane/commonfunc/CHsmsParam.h"
#include "halvane/commonfunc/HSMS_HEADER.h"
#include "halvane/commonfunc/timer/CLoopTimerUser.h"
#include "halvane/hsmsobject/CCommObject.h"
#include "halvane/hsmsobject/CConnectionGate.h"
#include "halvane/hsmsobject/CDeliveredPrimaries.h"
#include "halvane/hsmsobject/CDispatcher.h"
#include "halvane/hsmsobject/CTransactionTable.h"
#include "halvane/hsmsobject/HalvaneCodes.h"
#include "platform/Event.h"
#include "platform/ThreadMarks.h"
#include "runtime/CMyString.h"

// The core of an engine object: one transport, the send path, Start and
// Release; it owns the open transactions (CTransactionTable) and the
// received-frame queue with its dispatcher (CDispatcher).
//
// Threads:
// - user threads: Start, SetParam, RegisterCallback, sends, Release;
// - Communication's receive thread: OnReceive, and with it OnArrival and the
//   sends that answer control messages at once; its threads and the
//   releasing thread: OnCommState. A synchronous send on the receive thread
//   (from a state callback) fails at once: only that thread could read its
//   reply;
// - the dispatcher thread (at most one at a time): Dispatch;
// - the process timer's thread sets the timeout events of transactions;
// - the session layer's linktest thread sends.
// Locks: m_param.m_startLock for the run state at Start; the transport keeps
// frames whole; the transaction table, the dispatcher, m_connectionGate and
// m_deliveredPrimaries have their own. No lock of this class is held while
// Dispatch, OnState or a user callback runs.
//
// Every send belongs to one connection (m_connectionGate): a request to the
// one its transaction was opened on, a reply to the one of the message it
// answers (m_deliveredPrimaries), any other frame to the one current when
// it is made. Its frame is written on that connection's socket or nowhere:
// when that connection has ended, the send fails with 27012 as a send
// without a connection does (39013 once Release began).
//
// Frames queued under a connection that has ended are still dispatched: a
// data message taken while the session was selected reaches the user, in
// arrival order, before its connection's "state_Disconnect" (the session
// layer reports states behind the frames queued before them). Release drops
// what is still queued.
//
// Every send has a time limit: a frame whose bytes make no progress for T8
// ends the connection as a broken one does, and a synchronous send returns
// by T3 + 1 s from its call whatever the send does.
class CCommunicationControl : public CHalvaneExport {
public:
    CCommunicationControl(const CCommunicationControl&) = delete;
    CCommunicationControl& operator=(const CCommunicationControl&) = delete;

    int64_t Start() override;
    int64_t SetParam(const char* key, const char* value) override;
    // Stops dispatching, ends the open transactions, closes and releases the
    // transport (a blocked send returns), waits for the dispatcher. No
    // callback runs after it returns. Idempotent.
    void Release() override;
    void RegisterCallback(const char* name, HsmsEventProc fn, void* user) override;

    virtual ~CCommunicationControl();
    // Nothing calls it; it holds its place in the exported table of virtual
    // functions, so it must not be deleted.
    virtual int64_t Reserved(int);
    // Hooks of the session layer. OnArrival runs on the receive thread for
    // every received frame but the replies to synchronous sends, in arrival
    // order, and handles what needs no user callback at once; it returns true
    // when the frame must still be dispatched. Dispatch runs on the
    // dispatcher for those frames, in the same order.
    virtual bool OnArrival(const HSMS_HEADER& header, uint64_t connection);
    virtual void Dispatch(HSMS_HEADER header, const void* body, int length);
    virtual void OnState(const char* eventName, const char* text, const char* stateName);

    // Send path: one frame of header and body, on the current connection.
    int SendHsmsMessage(const HSMS_HEADER& header, const CMyString& body);
    int SendPlain(const HSMS_HEADER& header, const CMyString& body);
    // A reply to a received data message: refused with 27012, and sent
    // nowhere, when that message came on a connection that has ended (see
    // CDeliveredPrimaries for which message a reply answers).
    int SendReplyFrame(const HSMS_HEADER& header, const CMyString& body);
    // One frame on the given connection; totalMs bounds the whole send
    // (negative: only T8 does).
    int SendFrame(const HSMS_HEADER* header, const void* data, int length, uint64_t connection,
                  int totalMs = -1);
    int SendRaw(const void* frame, int length, uint64_t connection, int totalMs = -1);
    // 0, HSMS_ERR_NULL_PARAM or HSMS_ERR_BODY_TOO_LARGE.
    static int CheckBody(const void* data, int length);

    // Transactions.
    int SendWithTimer(const HSMS_HEADER& header, const CMyString& body);
    // startMs: the tick count of the caller's call (0: now).
    int Transact(const HSMS_HEADER& header, const CMyString& body, HSMS_HEADER* replyHeader,
                 CMyString* replyBody, uint64_t startMs = 0);
    static bool IsReply(const HSMS_HEADER& header);
    void CancelTransaction(uint32_t systemBytes);

    // Called by the transport on its threads.
    void OnReceive(const void* header, const void* body, int length);
    void OnCommState(const char* eventName, const void* text, const char* stateName);

    // True while a NoSyncSendScope of this engine exists on this thread.
    bool IsReadingThread() const;
    // While one exists on a thread, a synchronous send of this engine made
    // on it fails at once with 39023: the thread reads the transport, or the
    // user is inside one of the transport's states.
    class NoSyncSendScope {
    public:
        explicit NoSyncSendScope(const CCommunicationControl* engine);

    private:
        platform::ThreadMarks::Scope m_scope;
    };

protected:
    // Binds the "Communication" library for its transport object.
    CCommunicationControl();
    // Uses a transport object of the caller's, which it then owns.
    explicit CCommunicationControl(CCommunicationExport* transport);

    // The first half of Release: the dispatcher takes no more frames, the
    // open transactions end (a synchronous sender wakes) and, with
    // closeTransport, the transport closes (a sender blocked in it returns).
    // Not closed from inside a callback: closing waits for the transport's
    // threads, the calling one among them.
    void Shut(bool closeTransport);

    // Every transport state starts a new connection.
    uint64_t CurrentConnection() const { return m_connectionGate.Current(); }
    // The connection of the frame the dispatcher is handling now.
    uint64_t DispatchedConnection() const { return m_nDispatchedConnection.load(); }


private:
    // First member: built before and destroyed after everything that keeps
    // deadlines keyed by this object's serial in the process timer.
    CLoopTimerUser m_timerUser;
    // Before the transport, whose states count connections until it goes.
    CConnectionGate m_connectionGate;
    // The threads inside a NoSyncSendScope of this engine; before the
    // transport and the dispatcher, whose threads mark themselves.
    mutable platform::ThreadMarks m_noSyncSendThreads;

protected:
    CHsmsParam m_param;
    CCommObject m_commObject;
    CTransactionTable m_transactions{m_timerUser};
    CDispatcher m_dispatcher{[this](const CMyString& frame, uint64_t connection) {
        DispatchQueued(frame, connection);
    }};

private:
    void Initialise();
    void SetRunState(int state);
    int RegisterCommCallbacks();
    void EndTransactions();
    void DispatchQueued(const CMyString& frame, uint64_t connection);
    // header is the one frame begins with, read by the caller.
    void DispatchFrame(const HSMS_HEADER& header, const CMyString& frame);

    std::atomic<uint64_t> m_nDispatchedConnection{0};
    CDeliveredPrimaries m_deliveredPrimaries;
};

