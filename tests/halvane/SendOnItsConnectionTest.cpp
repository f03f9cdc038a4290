// A frame is written only on the connection its send began on. A send that
// waits inside the transport for its turn while its connection ends and
// the next one comes up writes nothing on the next one: it fails with 27012
// as a send without a connection does, and a synchronous send never reports
// 39025 for a message that the next peer got.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "halvane/commonfunc/HSMS_MSG_HEAD.h"
#include "halvane/hsmsobject/HalvaneCodes.h"
#include "tests/halvane/support/TestEngine.h"

namespace {

constexpr int kWaitMs = 10000;

HSMS_MSG_HEAD Head(int stream, int function, bool wbit, uint32_t systemBytes = 0)
{
    HSMS_MSG_HEAD head;
    head.Clear();
    head.stream = static_cast<uint8_t>(stream);
    head.function = static_cast<uint8_t>(function);
    head.SetWbit(wbit);
    head.SetSystemBytes(static_cast<int>(systemBytes));
    return head;
}

struct SendKind {
    const char* name;
    // Makes the send; its header (as the timeline writes it) begins with sent.
    std::function<int64_t(CHsmsOusideInterface*)> send;
    const char* sent;
};

const std::vector<SendKind>& Sends()
{
    static const std::vector<SendKind> sends = {
        {"SendSync",
         [](CHsmsOusideInterface* engine) {
             HSMS_MSG_HEAD head = Head(1, 1, true);
             HSMS_MSG_HEAD reply{};
             void* data = nullptr;
             int length = 0;
             const int64_t result = engine->SendSync(&head, nullptr, 0, &reply, &data, &length);
             engine->FreeData(data);
             return result;
         },
         "sent 00 00 81 01"},
        {"SendAsync",
         [](CHsmsOusideInterface* engine) {
             HSMS_MSG_HEAD head = Head(2, 17, true);
             return engine->SendAsync(&head, nullptr, 0);
         },
         "sent 00 00 82 11"},
        {"SendReply",
         [](CHsmsOusideInterface* engine) {
             return engine->SendReply(Head(6, 12, false, 0x77), nullptr, 0);
         },
         "sent 00 00 06 0C"},
    };
    return sends;
}

// The index of the first entry at or after from that starts with prefix, or -1.
int Find(const std::vector<std::string>& timeline, const std::string& prefix, size_t from = 0)
{
    for (size_t i = from; i < timeline.size(); ++i)
        if (timeline[i].rfind(prefix, 0) == 0)
            return static_cast<int>(i);
    return -1;
}

TEST(SendOnItsConnection, ASendWaitingForItsTurnAcrossAReconnectWritesNothingOnTheNextOne)
{
    for (const SendKind& kind : Sends()) {
        SCOPED_TRACE(kind.name);
        TestEngine e;
        e.wire->State("state_Connect");
        ASSERT_TRUE(e.SelectByPeer());
        // The message SendReply answers, received on the first connection.
        e.wire->Receive(DataHeader(6, 11, true, 0x77));
        ASSERT_GE(e.wire->WaitFor("recv S6F11", 0, kWaitMs), 0);

        e.wire->HoldSends();
        std::atomic<int64_t> result{-1};
        std::thread sender([&] { result.store(kind.send(e.engine)); });
        ASSERT_TRUE(e.wire->WaitSendHeld(kWaitMs));

        // The peer drops and a new one connects and selects, while the send
        // still waits for its turn.
        std::thread reconnect([&] {
            e.wire->EndSession();
            e.wire->Note("ending");
            e.wire->State("state_Disconnect");
            e.wire->NewSession();
            e.wire->State("state_Connect");
            e.wire->Receive(ControlHeader(STYPE_SELECT_REQ, 0x200));
        });
        ASSERT_GE(e.wire->WaitFor("ending", 0, kWaitMs), 0);
        // Until the next session is up, or long enough for it to come.
        e.wire->WaitFor("session 2", 0, 500);
        e.wire->LetSendsGo();
        sender.join();
        reconnect.join();
        ASSERT_GE(e.wire->WaitFor("session 2", 0, kWaitMs), 0);

        const std::vector<std::string> timeline = e.wire->Timeline();
        const int next = Find(timeline, "session 2");
        EXPECT_EQ(Find(timeline, kind.sent, static_cast<size_t>(next)), -1)
            << "written on the next connection";
        EXPECT_EQ(result.load(), 27012);
        EXPECT_NE(result.load(), HSMS_ERR_CONNECTION_ENDED);
    }
}

// The same sends made once the next connection is up go out on it.
TEST(SendOnItsConnection, SendsMadeAfterTheReconnectGoOutOnTheNextConnection)
{
    TestEngine e;
    e.wire->State("state_Connect");
    ASSERT_TRUE(e.SelectByPeer());
    e.wire->EndSession();
    e.wire->State("state_Disconnect");
    e.wire->NewSession();
    e.wire->State("state_Connect");
    ASSERT_TRUE(e.SelectByPeer(0x200));
    // A SendReply's message comes on this connection too.
    e.wire->Receive(DataHeader(6, 11, true, 0x77));
    ASSERT_GE(e.wire->WaitFor("recv S6F11", 0, kWaitMs), 0);

    for (const SendKind& kind : Sends()) {
        if (std::strcmp(kind.name, "SendSync") == 0)
            continue;  // nobody answers it here
        SCOPED_TRACE(kind.name);
        EXPECT_EQ(kind.send(e.engine), 0);
        EXPECT_GE(e.wire->WaitFor(kind.sent, 0, kWaitMs), 0);
    }
}

}  // namespace
