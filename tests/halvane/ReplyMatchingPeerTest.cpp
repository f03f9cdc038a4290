// Reply matching against a scripted raw-socket peer over the real
// transport: a reply answers its transaction only when its kind does and it
// comes on the transaction's own connection; S9 messages that answer
// nothing are delivered.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <vector>

#include "halvane/hsmsobject/HalvaneCodes.h"
#include "platform/TickCount.h"
#include "tests/halvane/support/ScriptedPeer.h"
#include "tests/halvane/support/TestEngine.h"

namespace {

using namespace std::chrono_literals;

struct SyncResult {
    int64_t code = -1;
    HSMS_MSG_HEAD reply;
    uint64_t elapsedMs = 0;
};

std::future<SyncResult> SyncS1F3(CHsmsOusideInterface* engine)
{
    return std::async(std::launch::async, [engine] {
        HSMS_MSG_HEAD head;
        head.stream = 1;
        head.function = 3;
        head.SetWbit(true);
        SyncResult r;
        const uint64_t start = platform::TickCount();
        r.code = engine->SendSync(&head, nullptr, 0, &r.reply, nullptr, nullptr);
        r.elapsedMs = platform::TickCount() - start;
        return r;
    });
}

// A passive engine (T3 = 5 s) and a peer that connects and selects.
class ReplyMatching : public ::testing::Test {
protected:
    void SetUp() override
    {
        port = e.StartPassiveOnFreePort("5000");
        ASSERT_GT(port, 0);
        ConnectAndSelect(0x100);
    }

    void ConnectAndSelect(uint32_t sb)
    {
        const size_t from = e.log->Timeline().size();
        ASSERT_TRUE(peer.Connect(port, 10000));
        ASSERT_TRUE(peer.Send(Frame("FF FF 00 00 00 01 " + SbHex(sb))));
        ASSERT_TRUE(peer.Read(10000).has_value());
        ASSERT_GE(e.log->WaitFor("state state_Select", from, 10000), 0);
    }

    // The S1F3 the engine sent, read by the peer.
    uint32_t ReadRequest()
    {
        const auto frame = peer.Read(10000);
        EXPECT_TRUE(frame.has_value());
        return frame.has_value() ? SystemBytesOf(*frame) : 0;
    }

    // A primary message behind the frames sent so far; once the user has it,
    // every earlier frame was matched, dropped or delivered.
    void Barrier()
    {
        ASSERT_TRUE(peer.Send(Frame("00 00 01 01 00 00 00 00 BA 77")));
        ASSERT_GE(e.log->WaitContains("sb=47735", 10000), 0);
    }

    int Received(const std::string& prefix)
    {
        int n = 0;
        for (const auto& entry : e.log->Timeline())
            n += entry.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }

    RealEngine e;
    ScriptedPeer peer;
    int port = 0;
};

TEST_F(ReplyMatching, ControlResponsesWithADataTransactionsBytesAnswerNothing)
{
    auto sync = SyncS1F3(e.engine);
    const uint32_t sb = ReadRequest();
    for (const char* sType : {"06", "02", "04"})
        ASSERT_TRUE(peer.Send(Frame(std::string("FF FF 00 00 00 ") + sType + " " + SbHex(sb))));
    EXPECT_EQ(sync.wait_for(500ms), std::future_status::timeout);

    ASSERT_TRUE(peer.Send(Frame("00 00 01 04 00 00 " + SbHex(sb), {0x01, 0x00})));
    const SyncResult r = sync.get();
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.reply.stream, 1);
    EXPECT_EQ(r.reply.function, 4);
}

TEST_F(ReplyMatching, ReplyOnALaterConnectionAnswersNothing)
{
    auto sync = SyncS1F3(e.engine);
    const uint32_t sb = ReadRequest();
    peer.Close();
    ASSERT_EQ(sync.wait_for(3s), std::future_status::ready);
    const SyncResult r = sync.get();
    EXPECT_EQ(r.code, HSMS_ERR_CONNECTION_ENDED);
    EXPECT_LT(r.elapsedMs, 3000u);  // not T3

    ConnectAndSelect(0x200);
    ASSERT_TRUE(peer.Send(Frame("00 00 01 04 00 00 " + SbHex(sb), {0x01, 0x00})));
    Barrier();
    EXPECT_EQ(Received("recv S1F4"), 0);
}

TEST_F(ReplyMatching, UnsolicitedS9MessagesAreDelivered)
{
    // B[10]: the refused message's header.
    const std::vector<uint8_t> body = Bytes("21 0A 00 00 01 01 00 00 00 00 00 33");
    ASSERT_TRUE(peer.Send(Frame("00 00 09 01 00 00 00 00 40 01", body)));
    ASSERT_TRUE(peer.Send(Frame("00 00 09 07 00 00 00 00 40 02", body)));
    Barrier();
    EXPECT_EQ(Received("recv S9F1 W0 sb=16385"), 1);
    EXPECT_EQ(Received("recv S9F7 W0 sb=16386"), 1);
}

}  // namespace
