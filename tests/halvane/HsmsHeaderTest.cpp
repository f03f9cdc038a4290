/*
 * Checks how the HSMS header builders and accessors lay out the ten header bytes, and how the
 * 21-byte HSMS_MSG_HEAD record is laid out and filled. Each builder case runs when the test runs,
 * and its raw memory is compared byte for byte with an expected wire image, so any change to field
 * order, byte order or masking shows up as a byte difference. ParseDataHeader is checked the other
 * way round, from raw bytes to fields. The record tests pin its packing, its little-endian number
 * fields and its 0/1 W-bit, and MakeMsgHead ties a received header to the record built from it.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>

#include "halvane/commonfunc/HSMS_HEADER.h"
#include "halvane/commonfunc/HSMS_MSG_HEAD.h"
#include "halvane/commonfunc/MakeMsgHead.h"

namespace {

using Bytes = std::array<uint8_t, 10>;

// Copies the header's raw memory, so the result is its in-memory layout. The expected arrays treat
// that layout as HSMS wire order: session id (2 bytes), byte 2 with W-bit and stream, byte 3
// function, PType, SType, then four system bytes, most significant first.
Bytes Wire(const HSMS_HEADER& header)
{
    Bytes bytes{};
    std::memcpy(bytes.data(), &header, sizeof header);
    return bytes;
}

// The inverse of Wire: it lets a case start from an exact byte image, such as a received frame,
// without going through any builder.
HSMS_HEADER FromWire(const Bytes& bytes)
{
    HSMS_HEADER header;
    std::memcpy(&header, bytes.data(), sizeof header);
    return header;
}

// One builder case: a name for SCOPED_TRACE, a lambda that builds the header only when the test
// runs, and the ten bytes it must produce.
struct HeaderCase {
    std::string name;
    std::function<HSMS_HEADER()> build;
    Bytes expected;
};

// Build variables that are not constants, so that narrowing happens the way
// it does for a caller's int.
const int kFunction300 = 300;

// Worked bytes: stream 1 with the W-bit gives 0x80 | 0x01 = 0x81 in byte 2. Stream 128 is 0x80,
// whose low 7 bits are 0, so byte 2 is 0x00, or 0x80 with the W-bit. 70000 is 0x11170, and the
// 16-bit session field keeps 0x1170. 300 is 0x12C and becomes 0x2C. -2 as 32 bits is FF FF FF FE.
// Responses copy session id and system bytes from the request. Reject.req puts the rejected SType
// in byte 2 (0 for a data message, 5 for Linktest.req) and the reason in byte 3, keeps PType and
// sets SType 7.
const HeaderCase kHeaderCases[] = {
    {"S1F13 with W-bit", [] { return MakeDataHeader(1, 13, 1, true, 0); },
     {0x00, 0x00, 0x81, 0x0D, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}},
    {"Select.req", [] { return MakeSelectReq(5); },
     {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x05}},
    {"Select.rsp", [] { return MakeSelectRsp(MakeSelectReq(5), 0); },
     {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x05}},
    {"Linktest.req", [] { return MakeLinktestReq(7); },
     {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x07}},
    {"Linktest.rsp", [] { return MakeLinktestRsp(MakeLinktestReq(7)); },
     {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x07}},
    {"Deselect.req", [] { return MakeDeselectReq(11); },
     {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x0B}},
    {"Deselect.rsp",
     [] { return MakeDeselectRsp(FromWire({0xFF, 0xFF, 0, 0, 0, 3, 0, 0, 0, 0x0B}), 0); },
     {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x0B}},
    {"Reject.req of a data message",
     [] { return MakeRejectReq(FromWire({0x00, 0x01, 0x81, 0x01, 0, 0, 0, 0, 0, 0x09}), 4); },
     {0x00, 0x01, 0x00, 0x04, 0x00, 0x07, 0x00, 0x00, 0x00, 0x09}},
    {"Reject.req of a Linktest.req carries its SType",
     [] { return MakeRejectReq(MakeLinktestReq(0x01020304), REJECT_NOT_SELECTED); },
     {0xFF, 0xFF, 0x05, 0x04, 0x00, 0x07, 0x01, 0x02, 0x03, 0x04}},
    {"Separate.req", [] { return MakeSeparateReq(0x0FFF); },
     {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x0F, 0xFF}},
    {"stream 128 keeps its low 7 bits", [] { return MakeDataHeader(128, 1, 2, false, 0); },
     {0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02}},
    {"stream 128 with W-bit", [] { return MakeDataHeader(128, 1, 2, true, 0); },
     {0x00, 0x00, 0x80, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02}},
    {"function above 255 keeps its low 8 bits",
     [] { return MakeDataHeader(6, static_cast<uint8_t>(kFunction300), 3, false, 0); },
     {0x00, 0x00, 0x06, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03}},
    {"DeviceID 70000 gives 0x1170", [] { return MakeDataHeader(1, 1, 1, false, 70000); },
     {0x11, 0x70, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}},
    {"DeviceID -1 gives 0xFFFF", [] { return MakeDataHeader(1, 1, 1, false, -1); },
     {0xFF, 0xFF, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}},
    {"system bytes big-endian", [] { return MakeDataHeader(2, 2, 0x01020304, false, 0); },
     {0x00, 0x00, 0x02, 0x02, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04}},
    {"negative system bytes keep all 32 bits", [] { return MakeSelectReq(-2); },
     {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFE}},
    {"Select.rsp keeps byte 2 and PType of the request",
     [] { return MakeSelectRsp(FromWire({0x12, 0x34, 0x56, 0x00, 0x9A, 1, 1, 2, 3, 4}), 3); },
     {0x12, 0x34, 0x56, 0x03, 0x9A, 0x02, 0x01, 0x02, 0x03, 0x04}},
    {"Deselect.rsp keeps byte 2 and PType of the request",
     [] { return MakeDeselectRsp(FromWire({0xFF, 0xFF, 0x07, 0x00, 0x01, 3, 0, 0, 0, 8}), 1); },
     {0xFF, 0xFF, 0x07, 0x01, 0x01, 0x04, 0x00, 0x00, 0x00, 0x08}},
    {"Linktest.rsp clears byte 3 and keeps the rest",
     [] { return MakeLinktestRsp(FromWire({0xAB, 0xCD, 0x11, 0x22, 0x33, 5, 9, 8, 7, 6})); },
     {0xAB, 0xCD, 0x11, 0x00, 0x33, 0x06, 0x09, 0x08, 0x07, 0x06}},
    {"Reject.req keeps PType of the rejected header",
     [] { return MakeRejectReq(FromWire({0x00, 0x02, 0x85, 0x03, 0x02, 0, 0, 0, 1, 0}), 4); },
     {0x00, 0x02, 0x00, 0x04, 0x02, 0x07, 0x00, 0x00, 0x01, 0x00}},
    {"default header is all zero", [] { return HSMS_HEADER{}; }, {}},
};

// SCOPED_TRACE labels each failure with the case name, since all cases share one EXPECT.
TEST(HsmsHeader, BuildersGiveTheWireBytes)
{
    for (const HeaderCase& c : kHeaderCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Wire(c.build()), c.expected);
    }
}

// A raw ten-byte image and the DataHeaderFields it must parse into. The brace order is system
// bytes, stream, function, W-bit, session id.
struct ParseCase {
    Bytes wire;
    DataHeaderFields fields;
};

TEST(HsmsHeader, ParseDataHeaderReadsEveryField)
{
    // The third image has byte 2 = 0x80, which is the W-bit set and stream 0, so the W-bit must
    // not leak into the stream. The last image shows that nonzero PType and SType still parse as a
    // data header.
    const ParseCase cases[] = {
        {{0x00, 0x00, 0x81, 0x0D, 0, 0, 0, 0, 0, 1}, {1, 1, 13, true, 0}},
        {{0x00, 0x00, 0x7F, 0xFF, 0, 0, 0, 0, 0, 2}, {2, 127, 255, false, 0}},
        {{0xFF, 0xFE, 0x80, 0x00, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, {0xFFFFFFFFu, 0, 0, true, 0xFFFE}},
        // SType and PType are not looked at.
        {{0x11, 0x70, 0x09, 0x02, 0x05, 0x07, 1, 2, 3, 4}, {0x01020304u, 9, 2, false, 0x1170}},
    };
    for (const ParseCase& c : cases) {
        const DataHeaderFields fields = ParseDataHeader(FromWire(c.wire));
        EXPECT_EQ(fields.systemBytes, c.fields.systemBytes);
        EXPECT_EQ(fields.stream, c.fields.stream);
        EXPECT_EQ(fields.function, c.fields.function);
        EXPECT_EQ(fields.wbit, c.fields.wbit);
        EXPECT_EQ(fields.sessionId, c.fields.sessionId);
        // operator== must agree with the field-by-field checks above, which are kept so that a
        // failure names the field.
        EXPECT_TRUE(fields == c.fields);
    }
}

TEST(HsmsHeader, AccessorsRoundTrip)
{
    HSMS_HEADER header;
    header.SetSessionId(0x1234);
    // The setter takes an int. The cast gives it the same 32 bits as 0xDEADBEEF on a
    // two's-complement int, and the getter returns them unsigned, so no bit is lost.
    header.SetSystemBytes(static_cast<int>(0xDEADBEEFu));
    EXPECT_EQ(header.GetSessionId(), 0x1234);
    EXPECT_EQ(header.GetSystemBytes(), 0xDEADBEEFu);
    // Session id and system bytes land big-endian at bytes 0-1 and 6-9. The other bytes keep the
    // zero of a default header, which the last builder case shows is all zero.
    EXPECT_EQ(Wire(header), (Bytes{0x12, 0x34, 0, 0, 0, 0, 0xDE, 0xAD, 0xBE, 0xEF}));

    header.SetSessionId(0x12345);  // only the low 16 bits fit
    EXPECT_EQ(header.GetSessionId(), 0x2345);
}

using Record = std::array<uint8_t, 21>;

Record Raw(const HSMS_MSG_HEAD& head)
{
    Record bytes{};
    std::memcpy(bytes.data(), &head, sizeof head);
    return bytes;
}

TEST(HsmsMsgHead, IsAPacked21ByteValue)
{
    // The record is packed with no padding: 11 bytes of number fields, then the 10-byte header at
    // offset 11. Being trivially copyable and standard layout lets it be copied with memcpy and
    // passed around as raw bytes.
    static_assert(sizeof(HSMS_MSG_HEAD) == 21);
    static_assert(offsetof(HSMS_MSG_HEAD, header) == 11);
    static_assert(std::is_trivially_copyable_v<HSMS_MSG_HEAD>);
    static_assert(std::is_standard_layout_v<HSMS_MSG_HEAD>);
    EXPECT_EQ(Raw(HSMS_MSG_HEAD{}), Record{});
}

// After wbit = 7, any nonzero raw value reads as true through GetWbit, while SetWbit stores
// exactly 1, as the raw byte 2 check shows. Device id and system bytes are stored least
// significant byte first, unlike the big-endian header.
TEST(HsmsMsgHead, FieldsAreLittleEndianAndFlagsNormalised)
{
    HSMS_MSG_HEAD head;
    head.SetSystemBytes(0x01020304);
    head.SetDeviceId(0x0A0B0C0D);
    head.wbit = 7;
    EXPECT_TRUE(head.GetWbit());
    head.SetWbit(false);
    EXPECT_FALSE(head.GetWbit());
    head.SetWbit(static_cast<bool>(42));
    EXPECT_EQ(head.wbit, 1);

    const Record raw = Raw(head);
    EXPECT_EQ(raw[2], 1);
    EXPECT_EQ((std::array<uint8_t, 4>{raw[3], raw[4], raw[5], raw[6]}),
              (std::array<uint8_t, 4>{0x0D, 0x0C, 0x0B, 0x0A}));
    EXPECT_EQ((std::array<uint8_t, 4>{raw[7], raw[8], raw[9], raw[10]}),
              (std::array<uint8_t, 4>{0x04, 0x03, 0x02, 0x01}));
    EXPECT_EQ(head.GetSystemBytes(), 0x01020304u);
    EXPECT_EQ(head.GetDeviceId(), 0x0A0B0C0Du);

    // Clear returns all 21 bytes to zero, the embedded header included.
    head.Clear();
    EXPECT_EQ(Raw(head), Record{});
}

TEST(HsmsMsgHead, SameSystemBytesInHeaderAndRecord)
{
    // The header holds 0x01020304 big-endian and the record holds it little-endian, yet both
    // getters must give the same number.
    const HSMS_HEADER header = MakeDataHeader(3, 4, 0x01020304, false, 0);
    HSMS_MSG_HEAD head;
    head.SetSystemBytes(0x01020304);
    EXPECT_EQ(header.GetSystemBytes(), head.GetSystemBytes());
}

TEST(HsmsMsgHead, MadeFromAReceivedHeader)
{
    // Received frame: session 0x1170, byte 2 0x81 (W-bit, stream 1), function 0x0D, system bytes
    // 0x0102.
    const Bytes wire{0x11, 0x70, 0x81, 0x0D, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02};
    const HSMS_MSG_HEAD head = MakeMsgHead(FromWire(wire));
    const Record raw = Raw(head);
    // Traced: stream 1 and function 13 without the W-bit, then the W-bit as 1. Next, session id
    // 0x1170 widened into the little-endian device id 70 11 00 00, and the system bytes as 02 01
    // 00 00. Last come the ten received bytes, unchanged, at offset 11.
    const Record expected{0x01, 0x0D, 0x01, 0x70, 0x11, 0x00, 0x00, 0x02, 0x01, 0x00, 0x00,
                          0x11, 0x70, 0x81, 0x0D, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02};
    EXPECT_EQ(raw, expected);
}

}  // namespace
