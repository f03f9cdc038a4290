/*
 * Tests the message handle's static text helpers, the callback table, and how handle objects trace
 * their sends. Record builds a message head whose ten header bytes come from hex text.
 * MakeMessageList turns a head and item text into the six-element list that reaches user
 * callbacks. EncodeBody and DecodeBody turn item list text into body bytes and back. The last test
 * creates two handles that never start an engine and reads back the trace records that one of them
 * leaves.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kest/CCallbackTable.h"
#include "kest/CKestMsgHandle.h"
#include "kest/codec/ItemCodes.h"
#include "tests/kest/HexBytes.h"
#include "tests/kest/support/TraceFiles.h"

namespace {

// The header bytes are copied exactly as the hex text gives them, apart from the stream, function,
// W-bit and system bytes set above, so the two can disagree. The hex text must hold at least
// sizeof header bytes.
HSMS_MSG_HEAD Record(int stream, int function, bool wbit, int systemBytes, const char* header)
{
    HSMS_MSG_HEAD record;
    record.stream = static_cast<uint8_t>(stream);
    record.function = static_cast<uint8_t>(function);
    record.SetWbit(wbit);
    record.SetSystemBytes(systemBytes);
    const auto bytes = HexBytes(header);
    std::memcpy(&record.header, bytes.data(), sizeof record.header);
    return record;
}

TEST(MessageList, SixElementsFromTheRecordAndTheItemText)
{
    // Stream 1, function 13, W-bit 1 and system bytes 5 come first. Then each header byte is
    // written as a 0x token followed by a space, all inside braces, and then the item text, also
    // inside braces.
    EXPECT_EQ(CKestMsgHandle::MakeMessageList(
                  Record(1, 13, true, 5, "00 00 81 0D 00 00 00 00 00 05"), "L:0 "),
              "1 13 1 5 {0x00 0x00 0x81 0x0D 0x00 0x00 0x00 0x00 0x00 0x05 } {L:0 }");
    // System bytes of -1 print as a signed -1, while the header holds FF FF FF FF. Empty item text
    // becomes "{}".
    EXPECT_EQ(CKestMsgHandle::MakeMessageList(
                  Record(255, 254, false, -1, "FF FF 7F FE 00 00 FF FF FF FF"), ""),
              "255 254 0 -1 {0xFF 0xFF 0x7F 0xFE 0x00 0x00 0xFF 0xFF 0xFF 0xFF } {}");
    // Item text that holds braces and spaces is wrapped as it is, without escaping.
    EXPECT_EQ(CKestMsgHandle::MakeMessageList(
                  Record(6, 11, false, 4096, "00 00 06 0B 00 00 00 00 10 00"),
                  "A:11 {hello world}"),
              "6 11 0 4096 {0x00 0x00 0x06 0x0B 0x00 0x00 0x00 0x00 0x10 0x00 } "
              "{A:11 {hello world}}");
}

TEST(KestBody, EncodeBodyAndDecodeBody)
{
    CMyString body;
    int length = -1;
    // The nine bytes are 01 02 (a list of two), A5 01 01 (one U1 of value 1) and 41 02 61 62
    // (ASCII "ab").
    ASSERT_EQ(CKestMsgHandle::EncodeBody("L {U1 1} {A ab}", &body, &length), 0);
    ASSERT_EQ(length, 9);
    const std::vector<unsigned char> bytes(body.GetData(), body.GetData() + length);
    EXPECT_EQ(ToHex(bytes), "01 02 A5 01 01 41 02 61 62");

    // Null text encodes to an empty body and returns 0.
    EXPECT_EQ(CKestMsgHandle::EncodeBody(nullptr, &body, &length), 0);
    EXPECT_EQ(length, 0);
    length = -1;
    // When encoding fails, the length is still reset to 0.
    EXPECT_EQ(CKestMsgHandle::EncodeBody("B 0x123", &body, &length), KEST_ERR_BAD_HEX);
    EXPECT_EQ(length, 0);

    std::string text;
    // On a full decode DecodeBody returns false, and the text carries item lengths such as "L:2",
    // "U1:1" and "A:2".
    EXPECT_FALSE(CKestMsgHandle::DecodeBody(bytes.data(), static_cast<int>(bytes.size()), &text));
    EXPECT_EQ(text, "L:2 {U1:1 1 } {A:2 ab}");
    // Five bytes end inside the ASCII item, and only this cut body makes DecodeBody return true.
    EXPECT_TRUE(CKestMsgHandle::DecodeBody(bytes.data(), 5, &text));
    // A negative length returns false and leaves the text empty.
    EXPECT_FALSE(CKestMsgHandle::DecodeBody(bytes.data(), -3, &text));
    EXPECT_EQ(text, "");
}

void First(const char*, void*, void*, void*) {}
void Second(const char*, void*, void*, void*) {}

// A second Add under the same name is ignored, lookups match case exactly, and an entry with a
// null function is never found.
TEST(KestCallbackTable, FirstRegistrationWinsAndNamesAreExact)
{
    kest::CCallbackTable table;
    int user = 0;
    table.Add("whenever_Receive", First, &user);
    table.Add("whenever_Receive", Second, nullptr);
    table.Add("whenever_State", nullptr, &user);
    table.Add(nullptr, Second, nullptr);

    KestEventProc fn = Second;
    void* found = nullptr;
    EXPECT_TRUE(table.Find("whenever_Receive", &fn, &found));
    EXPECT_EQ(fn, &First);
    EXPECT_EQ(found, &user);
    // A failed lookup under a name that differs only in case sets both outputs to null.
    EXPECT_FALSE(table.Find("whenever_receive", &fn, &found));
    EXPECT_EQ(fn, nullptr);
    EXPECT_EQ(found, nullptr);
    // Registered without a function: never delivered.
    EXPECT_FALSE(table.Find("whenever_State", &fn, &found));
    fn = Second;
    // A null name returns false and leaves the outputs untouched: fn is still Second.
    EXPECT_FALSE(table.Find(nullptr, &fn, &found));
    EXPECT_EQ(fn, &Second);
}

// Traces name the connection by address and port, and "EnableLog" from any
// object holds for all of them. The engines are never started: the sends
// leave nothing on a wire, but their traces stand.
TEST(KestObject, TraceConnectionNameAndTheSharedEnableFlag)
{
    auto* first = new CKestMsgHandle();
    auto* second = new CKestMsgHandle();
    first->SetParam("EnableLog", "1");
    first->SetParam("TcpAddress", "127.0.0.1");
    first->SendAsync(1, 3, false, "U1 5");
    first->SetParam("Port", "5555");
    first->SendAsync(1, 3, false, "U1 6");
    EXPECT_EQ(first->SendAsync(1, 3, false, "X"), KEST_ERR_BAD_TYPE);  // never traced
    second->SetParam("EnableLog", "0");
    first->SendAsync(1, 3, false, "U1 7");

    const auto before = ReadTraceRecords("127.0.0.1_0");
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(before[0].category, "Secs2MsgS");
    EXPECT_EQ(before[0].subtitle, "S1F3");
    EXPECT_EQ(before[0].data, "U1 5");
    const auto after = ReadTraceRecords("127.0.0.1_5555");
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].data, "U1 6");
    first->Release();
    second->Release();
}

}  // namespace
