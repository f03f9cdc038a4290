#pragma once

#include "halvane/hsmsobject/CHsmsMessageHandle.h"

// The object DllCreateInterface hands out: the session layer plus the sends
// described by an HSMS_MSG_HEAD. Destroyed only through Release.
// Sends may come from any thread, also from inside the engine's callbacks.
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

private:
    ~CHsmsOusideInterface() override = default;
    // The head of SendAsync and SendSync: new system bytes into the caller's
    // record, then the data message header.
    HSMS_HEADER PrepareRequest(HSMS_MSG_HEAD* head);
};
