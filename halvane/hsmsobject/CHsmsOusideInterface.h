#pragma once

#include "halvane/hsmsobject/CHsmsMessageHandle.h"

// The object DllCreateInterface hands out: the session layer plus the sends
// described by an HSMS_MSG_HEAD. Destroyed only through Release.
//
// Threads: sends come from any thread, also from inside the engine's
// callbacks; each passes m_gate. Release closes the gate to sends (a send
// begun afterwards fails at once with 39013), ends what a sender waits for
// (as Close does), waits for the engine's threads and then for every send
// still in progress, and only then frees the object. From inside a callback
// it closes the gate to callbacks as well and does all that on a thread of
// its own (the engine's threads cannot wait for themselves).
class CHsmsOusideInterface final : public CHsmsMessageHandle {
public:
    CHsmsOusideInterface() = default;
    // An engine over a transport object of the caller's, with its own
    // linktest timing (tests).
    CHsmsOusideInterface(CCommunicationExport* transport, LinktestTiming timing);

    void Release() override;
    int64_t SendReply(HSMS_MSG_HEAD head, const void* data, int len) override;
    int64_t SendAsync(HSMS_MSG_HEAD* head, const void* data, int len) override;
    int64_t SendSync(HSMS_MSG_HEAD* head, const void* data, int len, HSMS_MSG_HEAD* replyHead,
                     void** replyData, int* replyLen) override;
    void FreeData(void* p) override;
    // From inside a callback the session is left for Release to close.
    void Close() override;

private:
    ~CHsmsOusideInterface() override = default;
    // The head of SendAsync and SendSync: new system bytes into the caller's
    // record, then the data message header.
    HSMS_HEADER PrepareRequest(HSMS_MSG_HEAD* head);
    // A send that failed once the object began to close failed for that.
    int64_t SendResult(int result) const;
    void ReleaseNow();
};
