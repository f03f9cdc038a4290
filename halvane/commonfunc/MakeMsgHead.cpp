#include "halvane/commonfunc/MakeMsgHead.h"

HSMS_MSG_HEAD MakeMsgHead(const HSMS_HEADER& header)
{
    uint32_t systemBytes = 0;
    int stream = 0;
    int function = 0;
    bool wbit = false;
    int sessionId = 0;
    ParseDataHeader(header, systemBytes, stream, function, wbit, sessionId);

    HSMS_MSG_HEAD head;
    head.Clear();
    head.stream = static_cast<uint8_t>(stream);
    head.function = static_cast<uint8_t>(function);
    head.SetSystemBytes(static_cast<int>(systemBytes));
    head.SetWbit(wbit);
    head.SetDeviceId(sessionId);
    head.header = header;
    return head;
}
