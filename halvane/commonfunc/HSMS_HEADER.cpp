/*
 * Builds the 10-byte HSMS headers the engine sends and reads the fields of a data header. Control
 * requests start from a zeroed header with session id 0xFFFF. Responses and Reject.req start from
 * the header they answer, so its session id, PType and system bytes carry over, and only byte 3
 * and SType are rewritten.
 */
#include "halvane/commonfunc/HSMS_HEADER.h"

namespace {

// Control requests carry the session id 0xFFFF and nothing in bytes 2 to 4.
HSMS_HEADER MakeControlReq(uint8_t sType, int systemBytes)
{
    HSMS_HEADER header;
    header.SetSessionId(0xFFFF);
    header.sType = sType;
    header.SetSystemBytes(systemBytes);
    return header;
}

// The request arrives by value, so the caller's header is untouched and byte 2 comes back as
// received.
HSMS_HEADER MakeResponse(HSMS_HEADER request, uint8_t sType, uint8_t status)
{
    request.headerByte3 = status;
    request.sType = sType;
    return request;
}

}  // namespace

HSMS_HEADER MakeDataHeader(int stream, uint8_t function, int systemBytes, bool wbit,
                           int sessionId)
{
    HSMS_HEADER header;
    header.SetSessionId(sessionId & 0xFFFF);
    // Example: stream 1 with the W-bit and function 3 gives byte 2 = 0x81 and byte 3 = 3. Stream
    // 0x81 without the W-bit gives byte 2 = 0x01, because its top bit is masked off.
    header.headerByte2 = static_cast<uint8_t>((wbit ? 0x80 : 0) | (stream & 0x7F));
    header.headerByte3 = function;
    header.SetSystemBytes(systemBytes);
    return header;
}

HSMS_HEADER MakeSelectReq(int systemBytes)
{
    return MakeControlReq(STYPE_SELECT_REQ, systemBytes);
}

HSMS_HEADER MakeSelectRsp(HSMS_HEADER request, uint8_t status)
{
    return MakeResponse(request, STYPE_SELECT_RSP, status);
}

HSMS_HEADER MakeDeselectReq(int systemBytes)
{
    return MakeControlReq(STYPE_DESELECT_REQ, systemBytes);
}

HSMS_HEADER MakeDeselectRsp(HSMS_HEADER request, uint8_t status)
{
    return MakeResponse(request, STYPE_DESELECT_RSP, status);
}

HSMS_HEADER MakeLinktestReq(int systemBytes)
{
    return MakeControlReq(STYPE_LINKTEST_REQ, systemBytes);
}

HSMS_HEADER MakeLinktestRsp(HSMS_HEADER request)
{
    return MakeResponse(request, STYPE_LINKTEST_RSP, 0);
}

HSMS_HEADER MakeRejectReq(HSMS_HEADER rejected, uint8_t reason)
{
    // Byte 2 takes the rejected message's SType before MakeResponse overwrites sType with 7. A
    // rejected Select.req (SType 1) therefore yields byte 2 = 1.
    rejected.headerByte2 = rejected.sType;
    return MakeResponse(rejected, STYPE_REJECT_REQ, reason);
}

HSMS_HEADER MakeSeparateReq(int systemBytes)
{
    return MakeControlReq(STYPE_SEPARATE_REQ, systemBytes);
}

DataHeaderFields ParseDataHeader(HSMS_HEADER header)
{
    DataHeaderFields fields;
    fields.systemBytes = header.GetSystemBytes();
    fields.stream = header.headerByte2 & 0x7F;
    fields.function = header.headerByte3;
    fields.wbit = (header.headerByte2 & 0x80) != 0;
    fields.sessionId = header.GetSessionId();
    return fields;
}
