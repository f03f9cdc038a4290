/*
 * Runs Kest against a peer through the KestLoopback fixture's relay, which records every frame in
 * both directions. Tests send from the peer with PeerSend, or from Kest with SendAsync, SendSync
 * or SendReply. They then wait for relay frames with WaitFrame (fromClient true means the frame
 * came from Kest) or for callback texts in m_kestReceived. S9Body rebuilds the body that an S9
 * answer must carry, so that the answer can be compared byte for byte with the frame that caused
 * it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "kest/KestCodes.h"
#include "kest/codec/ItemCodes.h"
#include "tests/kest/HexBytes.h"
#include "tests/kest/support/KestLoopback.h"

namespace {

// 0x21 is the format byte of a binary item with a one-byte length, and 0x0A gives that length as
// 10. A 10-byte header therefore yields a 12-byte body.
std::vector<uint8_t> S9Body(const RelayFrame& offending)
{
    // A binary item of the offending message's 10 header bytes.
    std::vector<uint8_t> body(2 + offending.header.size());
    body[0] = 0x21;
    body[1] = 0x0A;
    std::copy(offending.header.begin(), offending.header.end(), body.begin() + 2);
    return body;
}

bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Each level adds 01 01, a list of one element, and the innermost item is 01 00, an empty list.
// For example, 2 levels give 01 01 01 01 01 00.
std::vector<uint8_t> DeepBody(std::size_t levels)
{
    std::vector<uint8_t> body;
    for (std::size_t i = 0; i < levels; ++i) {
        body.push_back(0x01);
        body.push_back(0x01);
    }
    body.push_back(0x01);
    body.push_back(0x00);
    return body;
}

// Accepts any callback text, so a wait ends at the first delivery.
auto Any = [](const std::string&) { return true; };

// The frame the peer sent is caught on its way through the relay. MessageListOf uses that frame's
// real header bytes to build the text the callback must receive.
TEST_F(KestLoopback, LegalMessageReachesTheCallbackAsMessageListText)
{
    ASSERT_EQ(PeerSend(1, 3, true, Bytes("01 02 A5 01 05 41 02 61 62")), 0);
    const auto sent = WaitFrame(false, 1, 3);
    ASSERT_TRUE(sent);
    const auto text = m_kestReceived.WaitFor(Any, kWaitMs);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, MessageListOf(*sent, "{L:2 {U1:1 5 } {A:2 ab}}"));
    EXPECT_EQ(text->substr(0, 6), "1 3 1 ");

    // A message without data carries {} as its item text.
    ASSERT_EQ(PeerSend(1, 5, false, {}), 0);
    const auto empty = WaitFrame(false, 1, 5);
    ASSERT_TRUE(empty);
    ASSERT_TRUE(m_kestReceived.WaitForCount(2, kWaitMs));
    EXPECT_EQ(m_kestReceived.Snapshot()[1], MessageListOf(*empty, "{}"));
    // With a wait of 0, these confirm that Kest sent neither an S9F1 nor an S9F7 for either
    // message.
    EXPECT_FALSE(WaitFrame(true, 9, 1, 0));
    EXPECT_FALSE(WaitFrame(true, 9, 7, 0));
}

TEST_F(KestLoopback, WrongDeviceIdIsAnsweredWithS9F1Only)
{
    // A wrong device id and an illegal body: S9F1, not S9F7.
    m_peer->SetParam("DeviceID", "1");
    // 41 05 declares five ASCII bytes but only two follow, so the body is illegal as well as
    // carrying the wrong device id.
    ASSERT_EQ(PeerSend(1, 3, true, Bytes("41 05 61 62")), 0);
    const auto sent = WaitFrame(false, 1, 3);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->SessionId(), 1);
    // The S9F1 carries the offending frame's header as a binary item, has no W-bit and has session
    // id 0. The offending frame had session id 1.
    const auto s9 = WaitFrame(true, 9, 1);
    ASSERT_TRUE(s9) << "no S9F1";
    EXPECT_EQ(ToHex(s9->body), ToHex(S9Body(*sent)));
    EXPECT_FALSE(s9->Wbit());
    EXPECT_EQ(s9->SessionId(), 0);

    // The next message with the right id is the first the user sees.
    m_peer->SetParam("DeviceID", "0");
    ASSERT_EQ(PeerSend(1, 5, false, Bytes("A5 01 07")), 0);
    ASSERT_TRUE(m_kestReceived.WaitFor(Any, kWaitMs));
    const auto received = m_kestReceived.Snapshot();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_TRUE(EndsWith(received[0], " {U1:1 7 }")) << received[0];
    EXPECT_EQ(received[0].substr(0, 6), "1 5 0 ");
    EXPECT_FALSE(WaitFrame(true, 9, 7, 0));
}

// 65536 (0x10000) and -1 (0xFFFFFFFF) both differ from 0 in 32 bits. Only 65536 matches 0 in its
// low 16 bits.
TEST_F(KestLoopback, DeviceIdIsComparedInThirtyTwoBits)
{
    // 65536 has the same low 16 bits as the peer's 0, and still differs.
    for (const char* id : {"65536", "-1"}) {
        m_kest->SetParam("DeviceID", id);
        // Counting starts after the frames already recorded, so an earlier S9 answer cannot
        // satisfy this round.
        const std::size_t before = m_relay->Frames().Snapshot().size();
        ASSERT_EQ(PeerSend(1, 3, false, Bytes("A5 01 07")), 0);
        const auto s9 = m_relay->Frames().WaitUntil(
            [&](const std::vector<RelayFrame>& frames) -> std::optional<RelayFrame> {
                for (std::size_t i = before; i < frames.size(); ++i)
                    if (frames[i].fromClient && frames[i].IsData() && frames[i].Stream() == 9)
                        return frames[i];
                return std::nullopt;
            },
            kWaitMs);
        ASSERT_TRUE(s9) << id;
        EXPECT_EQ(s9->Function(), 1) << id;
    }
    // Neither id lets any message reach the callback.
    EXPECT_TRUE(m_kestReceived.Snapshot().empty());
}

TEST_F(KestLoopback, IllegalBodyIsAnsweredWithS9F7)
{
    ASSERT_EQ(PeerSend(1, 3, true, Bytes("41 05 61 62")), 0);
    const auto sent = WaitFrame(false, 1, 3);
    ASSERT_TRUE(sent);
    const auto s9 = WaitFrame(true, 9, 7);
    ASSERT_TRUE(s9) << "no S9F7";
    EXPECT_EQ(ToHex(s9->body), ToHex(S9Body(*sent)));

    // A body nested far deeper than the limit is illegal too, and harmless.
    ASSERT_EQ(PeerSend(2, 13, true, DeepBody(100000)), 0);
    const auto deep = WaitFrame(false, 2, 13);
    ASSERT_TRUE(deep);
    const auto s9Deep = m_relay->Frames().WaitFor(
        [&](const RelayFrame& frame) {
            return frame.fromClient && frame.Stream() == 9 && frame.Function() == 7 &&
                   frame.body == S9Body(*deep);
        },
        kWaitMs);
    EXPECT_TRUE(s9Deep) << "no S9F7 for the deep body";

    // After the deep body the connection still works: an empty list arrives as "L:0".
    ASSERT_EQ(PeerSend(1, 5, false, Bytes("01 00")), 0);
    ASSERT_TRUE(m_kestReceived.WaitFor(Any, kWaitMs));
    const auto received = m_kestReceived.Snapshot();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_TRUE(EndsWith(received[0], " {L:0 }")) << received[0];
}

TEST_F(KestLoopback, SendSyncReturnsTheReplyAsMessageListText)
{
    // The peer answers S1F1 with an S1F2 whose body decodes as L {A hi}.
    m_peerReply = PeerReply::Legal;
    char* reply = nullptr;
    ASSERT_EQ(m_kest->SendSync(1, 1, true, "L {U1 5}", &reply), 0);
    ASSERT_NE(reply, nullptr);
    const auto replyFrame = WaitFrame(false, 1, 2);
    ASSERT_TRUE(replyFrame);
    EXPECT_EQ(std::string(reply), MessageListOf(*replyFrame, "{L:1 {A:2 hi}}"));
    // The reply buffer comes from Kest and goes back through FreeData.
    m_kest->FreeData(reply);

    const auto primary = m_peerReceived.WaitFor(
        [](const PeerMessage& m) { return m.head.stream == 1 && m.head.function == 1; }, kWaitMs);
    ASSERT_TRUE(primary);
    // "L {U1 5}" encodes to 01 01 A5 01 05: a list of one element holding a single U1 of value 5.
    EXPECT_EQ(ToHex(primary->body), "01 01 A5 01 05");
    EXPECT_TRUE(primary->head.GetWbit());

    // No place for the reply: still 0.
    EXPECT_EQ(m_kest->SendSync(1, 1, true, nullptr, nullptr), 0);
    m_kest->FreeData(nullptr);
    // Replies to synchronous sends never reach the callback.
    EXPECT_TRUE(m_kestReceived.Snapshot().empty());
}

TEST_F(KestLoopback, SendSyncAnswersAnIllegalReplyWithS9F7)
{
    m_peerReply = PeerReply::Illegal;
    char* reply = nullptr;
    // The illegal reply makes SendSync return KEST_ERR_ILLEGAL_REPLY and leave reply null. Kest
    // answers it with an S9F7 that carries the reply's header.
    EXPECT_EQ(m_kest->SendSync(1, 1, true, "U1 5", &reply), KEST_ERR_ILLEGAL_REPLY);
    EXPECT_EQ(reply, nullptr);
    const auto replyFrame = WaitFrame(false, 1, 2);
    ASSERT_TRUE(replyFrame);
    const auto s9 = WaitFrame(true, 9, 7);
    ASSERT_TRUE(s9) << "no S9F7";
    EXPECT_EQ(ToHex(s9->body), ToHex(S9Body(*replyFrame)));
}

TEST_F(KestLoopback, SendsThatFailToEncodeSendNothing)
{
    // Client data frames are counted before the failing sends, so any frame sent by them would
    // take index before.
    const std::size_t before = ClientDataFrames();
    EXPECT_EQ(m_kest->SendAsync(1, 1, true, "X 1"), KEST_ERR_BAD_TYPE);
    EXPECT_EQ(m_kest->SendReply(1, 2, 5, "B 0x123"), KEST_ERR_BAD_HEX);
    char* reply = nullptr;
    // A list left open at its end fails with code 2004.
    EXPECT_EQ(m_kest->SendSync(1, 1, true, "L {U1 1} {U1", &reply), 2004);
    EXPECT_EQ(m_kest->SendAsync(1, 1, true, "L {L {X}}"), KEST_ERR_BAD_TYPE);

    // The first data frame that leaves is the next good one: S1F7 without data.
    EXPECT_EQ(m_kest->SendAsync(1, 7, false, nullptr), 0);
    const auto first = WaitClientDataFrame(before);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Stream(), 1);
    EXPECT_EQ(first->Function(), 7);
    EXPECT_TRUE(first->body.empty());

    // A reply carries the given system bytes and no W-bit.
    EXPECT_EQ(m_kest->SendReply(1, 4, 77, "U1 1"), 0);
    const auto second = WaitClientDataFrame(before + 1);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->Function(), 4);
    EXPECT_FALSE(second->Wbit());
    // Each byte takes three characters in ToHex, so offset 18 starts at header byte 6. Bytes 6 to
    // 9 are the system bytes, and 77 is 0x4D.
    EXPECT_EQ(ToHex(second->header).substr(18), "00 00 00 4D");
    // U1 1 encodes to A5 01 01.
    EXPECT_EQ(ToHex(second->body), "A5 01 01");
}

std::atomic<int> g_secondCallbackCalls{0};

void SecondCallback(const char*, void*, void*, void*)
{
    ++g_secondCallbackCalls;
}

TEST_F(KestLoopback, ThrowingCallbackDisturbsNothingAndTheFirstRegistrationWins)
{
    // This registration comes after the fixture's own callback under the same name, so it is
    // ignored and SecondCallback is never called.
    m_kest->RegisterCallback("whenever_Receive", SecondCallback, nullptr);
    // The fixture's callback throws while this flag is set. The first message is still counted,
    // and the second is delivered normally.
    m_throwInCallback = true;
    ASSERT_EQ(PeerSend(1, 3, false, Bytes("A5 01 01")), 0);
    ASSERT_TRUE(m_kestReceived.WaitForCount(1, kWaitMs));
    m_throwInCallback = false;
    ASSERT_EQ(PeerSend(1, 3, false, Bytes("A5 01 02")), 0);
    ASSERT_TRUE(m_kestReceived.WaitForCount(2, kWaitMs));
    EXPECT_TRUE(EndsWith(m_kestReceived.Snapshot()[1], " {U1:1 2 }"));
    EXPECT_EQ(g_secondCallbackCalls.load(), 0);
}

TEST_F(KestLoopback, DeviceIdMayChangeWhileMessagesArrive)
{
    // A second thread switches Kest's device id between 0 and 7 while 200 messages arrive.
    constexpr int kMessages = 200;
    std::atomic<bool> done{false};
    std::thread changer([&] {
        for (int i = 0; !done.load(); ++i) {
            m_kest->SetParam("DeviceID", i % 2 == 0 ? "0" : "7");
            std::this_thread::yield();
        }
    });
    for (int i = 0; i < kMessages; ++i)
        ASSERT_EQ(PeerSend(1, 3, false, Bytes("A5 01 01")), 0);
    // Each message is either delivered or answered with S9F1.
    auto answered = [&] {
        std::size_t s9 = 0;
        for (const RelayFrame& frame : m_relay->Frames().Snapshot())
            s9 += frame.fromClient && frame.Stream() == 9 && frame.Function() == 1 ? 1 : 0;
        return s9 + m_kestReceived.Snapshot().size();
    };
    // Polls every 20 ms for up to 20 seconds before stopping the changer thread.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (answered() < kMessages && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    done = true;
    changer.join();
    EXPECT_EQ(answered(), static_cast<std::size_t>(kMessages));
}

}  // namespace
