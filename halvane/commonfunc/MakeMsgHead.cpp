/*
 * Copies a received header's parsed fields into the user's record, stores the session id as the
 * device id, and keeps the raw header too.
 */
#include "halvane/commonfunc/MakeMsgHead.h"

HSMS_MSG_HEAD MakeMsgHead(const HSMS_HEADER& header)
{
    const DataHeaderFields fields = ParseDataHeader(header);

    HSMS_MSG_HEAD head;
    head.Clear();
    head.stream = static_cast<uint8_t>(fields.stream);
    head.function = static_cast<uint8_t>(fields.function);
    head.SetSystemBytes(static_cast<int>(fields.systemBytes));
    head.SetWbit(fields.wbit);
    head.SetDeviceId(fields.sessionId);
    head.header = header;
    return head;
}
