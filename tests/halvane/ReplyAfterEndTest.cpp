// A reply to a message of a connection that has ended goes out on no later
// connection: it fails with 27012, as a send on an ended connection does.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "halvane/hsmsobject/CHsmsOusideInterface.h"
#include "platform/Event.h"
#include "tests/halvane/support/ScriptedPeer.h"
#include "tests/halvane/support/TestEngine.h"

namespace {

// Holds the first received message until the test lets it go, then
// answers it; later messages are only counted.
struct LateReplier {
    CHsmsOusideInterface* engine = nullptr;
    platform::ManualResetEvent entered;
    platform::ManualResetEvent go;
    std::atomic<int> received{0};
    std::atomic<int64_t> replyResult{-1};
};

extern "C" int ReplyLate(const char* name, const void* p1, int, const void*, int, void* user)
{
    auto* u = static_cast<LateReplier*>(user);
    if (std::strcmp(name, "whenever_Receive") != 0 || u->received.fetch_add(1) != 0)
        return 0;
    HSMS_MSG_HEAD head;
    std::memcpy(&head, p1, sizeof head);
    u->entered.Set();
    u->go.Wait(30000);
    head.function = static_cast<uint8_t>(head.function + 1);
    u->replyResult.store(u->engine->SendReply(head, nullptr, 0));
    return 0;
}

// A passive engine whose user replies late; port is 0 when it did not start.
struct LateReplyEngine {
    LateReplyEngine()
    {
        user.engine = e.engine;
        e.engine->RegisterCallback("whenever_Receive", ReplyLate, &user);
        port = e.StartPassiveOnFreePort();
    }

    LateReplier user;  // before the engine, whose release may still call it
    RealEngine e{false};
    int port = 0;
};

constexpr int kRounds = 3;

TEST(ReplyAfterEnd, AReplyForAnEndedConnectionsMessageIsSentNowhere)
{
    for (int round = 0; round < kRounds; ++round) {
        LateReplyEngine engine;
        LateReplier& user = engine.user;
        const int port = engine.port;
        ASSERT_GT(port, 0);

        const std::string s1f1 = "00 00 81 01 00 00 " + SbHex(7);  // W-bit, system bytes 7
        {
            ScriptedPeer a;
            ASSERT_TRUE(a.ConnectAndSelect(port, 1));
            ASSERT_TRUE(a.Send(Frame(s1f1)));
            ASSERT_TRUE(user.entered.Wait(10000)) << round;
        }
        // B numbers its messages anew: its own S1F1 carries the same system bytes.
        ScriptedPeer b;
        ASSERT_TRUE(b.ConnectAndSelect(port, 1)) << round;
        ASSERT_TRUE(b.Send(Frame(s1f1)));
        user.go.Set();
        for (int i = 0; i < 1000 && user.received.load() < 2; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(user.received.load(), 2) << round;
        EXPECT_EQ(user.replyResult.load(), 27012) << round;
        const auto frame = b.Read(500);
        EXPECT_FALSE(frame.has_value()) << "B's peer got " << Hex(*frame) << ", round " << round;
    }
}

// The same reply made while its own connection is up goes out.
TEST(ReplyAfterEnd, AReplyOnItsOwnConnectionGoesOut)
{
    LateReplyEngine engine;
    LateReplier& user = engine.user;
    ASSERT_GT(engine.port, 0);
    ScriptedPeer a;
    ASSERT_TRUE(a.ConnectAndSelect(engine.port, 1));
    ASSERT_TRUE(a.Send(Frame("00 00 81 01 00 00 " + SbHex(7))));
    ASSERT_TRUE(user.entered.Wait(10000));
    user.go.Set();
    const auto reply = a.Read(10000);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(Hex(*reply), "00 00 01 02 00 00 " + SbHex(7));
    for (int i = 0; i < 1000 && user.replyResult.load() == -1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(user.replyResult.load(), 0);
}

}  // namespace
