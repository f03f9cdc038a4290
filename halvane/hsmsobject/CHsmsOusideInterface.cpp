/*
 * Carries out the interface's sends and its release. Each send checks its arguments, passes m_gate
 * as a send, builds a data header and hands a copy of the body to the inherited send paths.
 * SendResult turns a failure that happens once the gate is closed to sends into HSMS_ERR_NO_COMM.
 * Release hands ReleaseNow to the gate, and ReleaseNow deletes the object last. SendSync returns
 * the reply body in a common_malloc block that the caller gives back through FreeData.
 */
#include "halvane/hsmsobject/CHsmsOusideInterface.h"

#include <cstring>

#include "common/CommonExports.h"
#include "halvane/commonfunc/MakeMsgHead.h"
#include "halvane/hsmsobject/HalvaneCodes.h"
#include "platform/TickCount.h"

namespace {

// The size passed is never below 1, and bytes are appended only for a positive len, so a null data
// with len 0 yields an empty body.
CMyString CopyBody(const void* data, int len)
{
    CMyString body(len > 0 ? len : 1);
    if (len > 0)
        body.Append(data, len);
    return body;
}

}  // namespace

CHsmsOusideInterface::CHsmsOusideInterface(CCommunicationExport* transport,
                                           LinktestTiming timing)
    : CHsmsMessageHandle(transport, timing)
{
}

void CHsmsOusideInterface::Release()
{
    m_gate.Release([this] { ReleaseNow(); }, "Halvane");
}

// The transport is released first and the sends are waited for next; callbacks are closed and
// waited for only after that. The delete comes last, when nothing else can still reach the object.
void CHsmsOusideInterface::ReleaseNow()
{
    CCommunicationControl::Release();
    m_gate.WaitSends();
    m_gate.CloseToCallbacks();
    m_gate.WaitCallbacks();
    delete this;
}

// Closes the gate to sends first, so no send starts behind the shutdown. From inside a callback,
// Shut gets false.
void CHsmsOusideInterface::Close()
{
    m_gate.CloseToSends();
    Shut(!m_gate.IsCallingThreadInCallback());
}

// A success stays 0 even after closing. Any other code, such as 5, becomes HSMS_ERR_NO_COMM once
// the gate is closed to sends.
int64_t CHsmsOusideInterface::SendResult(int result) const
{
    return result != 0 && m_gate.IsClosedToSends() ? HSMS_ERR_NO_COMM : result;
}

int64_t CHsmsOusideInterface::SendReply(HSMS_MSG_HEAD head, const void* data, int len)
{
    if (const int code = CheckBody(data, len); code != 0)
        return code;
    const platform::ReleaseGate::Pass pass(m_gate, platform::ReleaseGate::Kind::Send);
    if (!pass)
        return HSMS_ERR_NO_COMM;
    // A reply reuses the request's system bytes and never sets the W-bit.
    const HSMS_HEADER header =
        MakeDataHeader(head.stream, head.function, static_cast<int>(head.GetSystemBytes()), false,
                       m_param.m_nDeviceID.load());
    return SendResult(SendReplyFrame(header, CopyBody(data, len)));
}

// The new system bytes are written back into the caller's head, so the caller can match what comes
// back.
HSMS_HEADER CHsmsOusideInterface::PrepareRequest(HSMS_MSG_HEAD* head)
{
    const bool wbit = head->GetWbit();
    const int systemBytes = m_param.NextSystemBytes();
    head->SetSystemBytes(systemBytes);
    return MakeDataHeader(head->stream, head->function, systemBytes, wbit,
                          m_param.m_nDeviceID.load());
}

int64_t CHsmsOusideInterface::SendAsync(HSMS_MSG_HEAD* head, const void* data, int len)
{
    if (head == nullptr)
        return HSMS_ERR_NULL_PARAM;
    if (const int code = CheckBody(data, len); code != 0)
        return code;
    const platform::ReleaseGate::Pass pass(m_gate, platform::ReleaseGate::Kind::Send);
    if (!pass)
        return HSMS_ERR_NO_COMM;
    const HSMS_HEADER header = PrepareRequest(head);
    return SendResult(SendWithTimer(header, CopyBody(data, len)));
}

int64_t CHsmsOusideInterface::SendSync(HSMS_MSG_HEAD* head, const void* data, int len,
                                       HSMS_MSG_HEAD* replyHead, void** replyData,
                                       int* replyLen)
{
    // The clock is read before any check, so Transact measures its timeout from the call's entry.
    const uint64_t start = platform::TickCount();
    if (head == nullptr || replyHead == nullptr)
        return HSMS_ERR_NULL_PARAM;
    if (const int code = CheckBody(data, len); code != 0)
        return code;
    // Where a synchronous send can never work, it says so before all else.
    const platform::ReleaseGate::Pass pass(m_gate, platform::ReleaseGate::Kind::Send);
    if (!pass)
        return IsReadingThread() ? HSMS_ERR_SYNC_ON_RECEIVE_THREAD : HSMS_ERR_NO_COMM;
    const HSMS_HEADER header = PrepareRequest(head);
    HSMS_HEADER replyHeader;
    CMyString replyBody(1);
    const int result = Transact(header, CopyBody(data, len), &replyHeader, &replyBody, start);
    // Passed through as it is: SendResult would otherwise report it as HSMS_ERR_NO_COMM.
    if (result == HSMS_ERR_SYNC_ON_RECEIVE_THREAD)
        return result;
    if (result != 0)
        return SendResult(result);

    void* block = nullptr;
    const bool wantBody = replyData != nullptr && replyLen != nullptr;
    // The body is returned only when both out-pointers are given; replyHead is always filled. The
    // block is allocated before any output is written, so on HSMS_ERR_NO_MEMORY the caller's
    // outputs are left untouched.
    if (wantBody) {
        // A block even for an empty body: the caller always frees it.
        block = common_malloc(replyBody.GetLength());
        if (block == nullptr)
            return HSMS_ERR_NO_MEMORY;
        if (replyBody.GetLength() > 0)
            std::memcpy(block, replyBody.GetData(), static_cast<size_t>(replyBody.GetLength()));
    }
    *replyHead = MakeMsgHead(replyHeader);
    if (wantBody) {
        *replyData = block;
        *replyLen = replyBody.GetLength();
    }
    return 0;
}

void CHsmsOusideInterface::FreeData(void* p)
{
    if (p != nullptr)
        common_free(p);
}
