#pragma once

#include <atomic>

#include "halvane/hsmsobject/CHsmsMessageHandle.h"

// The object DllCreateInterface hands out: the session layer plus the sends
// described by an HSMS_MSG_HEAD. Destroyed only through Release.
// Sends may come from any thread, also from inside the engine's callbacks.
// Release too: from inside a callback it stops the callbacks at once and
// takes the object apart on a thread of its own once the callbacks running
// have returned (the engine's threads cannot wait for themselves).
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
    void ReleaseNow();

    // Set by the first Release: a callback of that release asking again
    // finds the object still in its hands.
    std::atomic<bool> m_bReleaseBegun{false};
};
