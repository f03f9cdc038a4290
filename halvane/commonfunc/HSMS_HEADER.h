#pragma once

#include <cstddef>
#include <cstdint>

// Session types of the HSMS message header.
constexpr uint8_t STYPE_DATA = 0;
constexpr uint8_t STYPE_SELECT_REQ = 1;
constexpr uint8_t STYPE_SELECT_RSP = 2;
constexpr uint8_t STYPE_DESELECT_REQ = 3;
constexpr uint8_t STYPE_DESELECT_RSP = 4;
constexpr uint8_t STYPE_LINKTEST_REQ = 5;
constexpr uint8_t STYPE_LINKTEST_RSP = 6;
constexpr uint8_t STYPE_REJECT_REQ = 7;
constexpr uint8_t STYPE_SEPARATE_REQ = 9;

// The only reason this engine ever rejects with: entity not selected.
constexpr uint8_t REJECT_NOT_SELECTED = 4;

// The 10-byte HSMS message header exactly as it travels behind the length.
// Multi-byte fields are big-endian and handled byte by byte, so the host's
// byte order never matters. Default construction gives ten zero bytes.
struct HSMS_HEADER {
    uint8_t sessionId[2] = {};
    uint8_t headerByte2 = 0;  // data: W-bit (0x80) | stream; Reject.req: rejected SType
    uint8_t headerByte3 = 0;  // data: function; responses: status; Reject.req: reason
    uint8_t pType = 0;
    uint8_t sType = 0;
    uint8_t systemBytes[4] = {};

    void SetSessionId(int value)
    {
        sessionId[0] = static_cast<uint8_t>(value >> 8);
        sessionId[1] = static_cast<uint8_t>(value);
    }
    int GetSessionId() const { return sessionId[0] * 256 + sessionId[1]; }

    void SetSystemBytes(int value)
    {
        const auto bits = static_cast<uint32_t>(value);
        systemBytes[0] = static_cast<uint8_t>(bits >> 24);
        systemBytes[1] = static_cast<uint8_t>(bits >> 16);
        systemBytes[2] = static_cast<uint8_t>(bits >> 8);
        systemBytes[3] = static_cast<uint8_t>(bits);
    }
    uint32_t GetSystemBytes() const
    {
        return static_cast<uint32_t>(systemBytes[0]) << 24 |
               static_cast<uint32_t>(systemBytes[1]) << 16 |
               static_cast<uint32_t>(systemBytes[2]) << 8 | systemBytes[3];
    }
};

static_assert(sizeof(HSMS_HEADER) == 10);
static_assert(alignof(HSMS_HEADER) == 1);
static_assert(offsetof(HSMS_HEADER, sessionId) == 0);
static_assert(offsetof(HSMS_HEADER, headerByte2) == 2);
static_assert(offsetof(HSMS_HEADER, headerByte3) == 3);
static_assert(offsetof(HSMS_HEADER, pType) == 4);
static_assert(offsetof(HSMS_HEADER, sType) == 5);
static_assert(offsetof(HSMS_HEADER, systemBytes) == 6);

// Headers of the messages the engine sends. Only the low 7 bits of the
// stream and the low 16 bits of the session id reach the header. Responses
// and Reject.req copy every other byte of the header they answer.
HSMS_HEADER MakeDataHeader(int stream, uint8_t function, int systemBytes, bool wbit,
                           int sessionId);
HSMS_HEADER MakeSelectReq(int systemBytes);
HSMS_HEADER MakeSelectRsp(HSMS_HEADER request, uint8_t status);
HSMS_HEADER MakeDeselectReq(int systemBytes);
HSMS_HEADER MakeDeselectRsp(HSMS_HEADER request, uint8_t status);
HSMS_HEADER MakeLinktestReq(int systemBytes);
HSMS_HEADER MakeLinktestRsp(HSMS_HEADER request);
HSMS_HEADER MakeRejectReq(HSMS_HEADER rejected, uint8_t reason);
HSMS_HEADER MakeSeparateReq(int systemBytes);

// The fields of a data message header.
struct DataHeaderFields {
    uint32_t systemBytes = 0;
    int stream = 0;  // the low 7 bits of byte 2
    int function = 0;
    bool wbit = false;
    int sessionId = 0;

    bool operator==(const DataHeaderFields&) const = default;
};

// Reads the fields of a data message header; checks nothing (SType and
// PType are not looked at).
DataHeaderFields ParseDataHeader(HSMS_HEADER header);
