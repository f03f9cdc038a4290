/*
 * Adds int-based send wrappers over CEngineHolder. Each one builds a message header from stream,
 * function and W-bit, then hands it to the inherited overload.
 */
#include "kest/CHsmsEngineHolder.h"

#include "kest/KestCodes.h"

namespace {

HSMS_MSG_HEAD MakeHead(int stream, int function, bool wbit)
{
    HSMS_MSG_HEAD head;
    // The casts keep only the low 8 bits, so a stream of 257 goes out as 1.
    head.stream = static_cast<uint8_t>(stream);
    head.function = static_cast<uint8_t>(function);
    head.SetWbit(wbit);
    return head;
}

}  // namespace

CHsmsEngineHolder::CHsmsEngineHolder() : CEngineHolder(KEST_ERR_NO_ENGINE) {}

CHsmsEngineHolder::CHsmsEngineHolder(CHalvaneExport* engine)
    : CEngineHolder(engine, KEST_ERR_NO_ENGINE)
{
}

int CHsmsEngineHolder::SendReply(int stream, int function, int systemBytes, const void* body,
                                 int length)
{
    // A reply goes out with the W-bit clear and with the caller's system bytes.
    HSMS_MSG_HEAD head = MakeHead(stream, function, false);
    head.SetSystemBytes(systemBytes);
    return SendReply(head, body, length);
}

// The system bytes that the engine writes into the record are not used.
int CHsmsEngineHolder::SendAsync(int stream, int function, bool wbit, const void* body,
                                 int length)
{
    HSMS_MSG_HEAD head = MakeHead(stream, function, wbit);
    return SendAsync(&head, body, length);
}
