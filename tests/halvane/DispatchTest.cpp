// Received frames reach the session layer in arrival order, one at a time,
// and each connection's before its end.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "halvane/hsmsobject/HalvaneCodes.h"
#include "tests/halvane/support/TestEngine.h"

namespace {

using namespace std::chrono_literals;

// OrderUser records the system bytes of each whenever_Receive in callback order. inside counts
// callbacks in progress, so a callback starting while another runs increments overlaps.
struct OrderUser {
    std::mutex lock;
    std::vector<uint32_t> order;
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    // A nonzero sleepMs lengthens each callback so that later frames pile up behind it.
    int sleepMs = 0;
};

extern "C" int RecordOrder(const char* name, const void* p1, int, const void*, int, void* user)
{
    auto* u = static_cast<OrderUser*>(user);
    if (std::strcmp(name, "whenever_Receive") != 0)
        return 0;
    // fetch_add returns the previous count, and a nonzero value means another callback is running
    // at the same time.
    if (u->inside.fetch_add(1) != 0)
        u->overlaps.fetch_add(1);
    // memcpy copies the header out of p1 without relying on p1's alignment.
    HSMS_MSG_HEAD head;
    std::memcpy(&head, p1, sizeof(head));
    if (u->sleepMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(u->sleepMs));
    {
        // The lock is needed because the test thread reads order while polling.
        std::lock_guard<std::mutex> guard(u->lock);
        u->order.push_back(head.GetSystemBytes());
    }
    u->inside.fetch_sub(1);
    return 0;
}

TEST(Dispatch, BurstIsDeliveredInArrivalOrderOneAtATime)
{
    OrderUser user;
    auto wire = std::make_shared<FakeWire>();
    // The engine and the test share one FakeWire, so the test injects states and frames through
    // wire and reads back what the engine sent.
    auto* engine = new CHsmsOusideInterface(new FakeTransport(wire), {});
    engine->RegisterCallback("whenever_Receive", RecordOrder, &user);
    engine->RegisterCallback("whenever_State", RecordEvent, wire.get());
    ASSERT_EQ(engine->Start(), 0);
    wire->State("state_Connect");
    wire->Receive(ControlHeader(STYPE_SELECT_REQ, 1));
    constexpr uint32_t kCount = 2000;
    // This injects 2000 frames with system bytes 1 to 2000; the check below expects order[i] to be
    // i+1.
    for (uint32_t sb = 1; sb <= kCount; ++sb)
        wire->Receive(DataHeader(1, 1, false, sb), {static_cast<uint8_t>(sb)});
    // This polls for up to 1000 × 10 ms = 10 s. The break inside the inner block leaves this loop.
    for (int i = 0; i < 1000; ++i) {
        {
            std::lock_guard<std::mutex> guard(user.lock);
            if (user.order.size() == kCount)
                break;
        }
        std::this_thread::sleep_for(10ms);
    }
    // Release comes before the ASSERTs, which would otherwise return early and skip it.
    engine->Release();
    ASSERT_EQ(user.order.size(), kCount);
    for (uint32_t i = 0; i < kCount; ++i)
        ASSERT_EQ(user.order[i], i + 1);
    EXPECT_EQ(user.overlaps.load(), 0);
}

// The peer's Select.req and its first data message arrive together: the
// message is delivered, after "state_Select", never rejected.
TEST(Dispatch, SelectReqAndFirstMessageTogether)
{
    TestEngine t;
    for (int round = 0; round < 200; ++round) {
        t.wire->ClearTimeline();
        t.wire->State("state_Connect");
        t.wire->Receive(ControlHeader(STYPE_SELECT_REQ, 1));
        // This is S1F13 with the W-bit set and system bytes 2.
        t.wire->Receive(DataHeader(1, 13, true, 2));
        ASSERT_GE(t.wire->WaitContains("recv S1F13", 10000), 0) << round;
        // The user's reports may lag behind the answers sent at once.
        std::vector<std::string> sent;
        std::vector<std::string> heard;
        // The engine's sent frames and the user's reports are split into two lists because their
        // interleaving varies between rounds.
        for (const std::string& entry : t.wire->Timeline())
            (entry.rfind("sent ", 0) == 0 ? sent : heard).push_back(entry);
        // The only frame sent is the Select.rsp echoing system bytes 1.
        const std::vector<std::string> expectSent = {"sent FF FF 00 00 00 02 00 00 00 01"};
        const std::vector<std::string> expectHeard = {"state state_Connect", "state state_Select",
                                                      "recv S1F13 W1 sb=2 dev=0"};
        ASSERT_EQ(sent, expectSent) << round;
        ASSERT_EQ(heard, expectHeard) << round;
        // The user hears the end behind the message the dispatcher may still hold.
        t.wire->State("state_Disconnect");
        // Waiting for the end before the next round keeps each round's timeline to its own
        // connection.
        ASSERT_GE(t.wire->WaitFor("state state_Disconnect", 0, 10000), 0) << round;
    }
}

// Frames still queued when the connection ends belong to it: the user gets
// them, and a select among them, before that connection's
// "state_Disconnect", and the next connection's states behind them. Control
// messages never wait in the queue: they are answered as they arrive, on
// their own connection.
TEST(Dispatch, FramesOfAnEndedConnectionAreHeardBeforeItsEnd)
{
    OrderUser user;
    // The 300 ms callback holds frame 100, so 101 and the control frames arrive while the
    // dispatcher is busy.
    user.sleepMs = 300;
    auto wire = std::make_shared<FakeWire>();
    auto* engine = new CHsmsOusideInterface(new FakeTransport(wire), {});
    engine->RegisterCallback("whenever_Receive", RecordOrder, &user);
    engine->RegisterCallback("whenever_State", RecordEvent, wire.get());
    ASSERT_EQ(engine->Start(), 0);
    wire->State("state_Connect");
    wire->Receive(ControlHeader(STYPE_SELECT_REQ, 1));
    wire->Receive(DataHeader(1, 1, false, 100));  // the callback sleeps on this one
    // This waits up to 1 s for the callback of frame 100 to start.
    for (int i = 0; i < 500 && user.inside.load() == 0; ++i)
        std::this_thread::sleep_for(2ms);
    wire->Receive(DataHeader(1, 1, false, 101));
    wire->Receive(ControlHeader(STYPE_LINKTEST_REQ, 102));
    wire->Receive(ControlHeader(STYPE_SELECT_REQ, 103));
    wire->State("state_Disconnect");
    wire->State("state_Connect");
    wire->Receive(ControlHeader(STYPE_SELECT_REQ, 200));
    wire->Receive(DataHeader(1, 1, false, 201));
    // This waits for up to 5 s until three messages are delivered, then another 100 ms so that a
    // late extra delivery or state would still show.
    for (int i = 0; i < 500; ++i) {
        {
            std::lock_guard<std::mutex> guard(user.lock);
            if (user.order.size() >= 3)
                break;
        }
        std::this_thread::sleep_for(10ms);
    }
    std::this_thread::sleep_for(100ms);
    engine->Release();
    // Frame 201 arrived after the reconnect and the Select.req 200, so it is heard on the new
    // connection.
    EXPECT_EQ(user.order, (std::vector<uint32_t>{100, 101, 201}));
    // The sent answers appear in arrival order before the states they cause are reported, because
    // those reports queue behind frame 101.
    const std::vector<std::string> expect = {
        "state state_Connect",
        "sent FF FF 00 00 00 02 00 00 00 01",
        "state state_Select",
        "sent FF FF 00 00 00 06 00 00 00 66",  // 102
        "sent FF FF 00 00 00 02 00 00 00 67",  // 103
        "sent FF FF 00 00 00 02 00 00 00 C8",  // 200, on the new connection
        "state state_Select",                  // 103
        "state state_Disconnect",
        "state state_Connect",
        "state state_Select",      // 200
        "state state_Disconnect",  // the release
    };
    EXPECT_EQ(wire->Timeline(), expect);
}

extern "C" int ThrowOnFirst(const char* name, const void* p1, int, const void*, int, void* user)
{
    auto* wire = static_cast<FakeWire*>(user);
    if (std::strcmp(name, "whenever_Receive") != 0)
        return 0;
    HSMS_MSG_HEAD head;
    std::memcpy(&head, p1, sizeof(head));
    // Throwing on system bytes 1 lets the test check that delivery goes on after an exception
    // leaves a callback.
    if (head.GetSystemBytes() == 1)
        throw std::runtime_error("user fault");
    // The note marks the second delivery, so the test waits for it rather than for a fixed time.
    wire->Note("got " + std::to_string(head.GetSystemBytes()));
    return 0;
}

TEST(Dispatch, ACallbackThatThrowsDoesNotStopDelivery)
{
    auto wire = std::make_shared<FakeWire>();
    auto* engine = new CHsmsOusideInterface(new FakeTransport(wire), {});
    engine->RegisterCallback("whenever_Receive", ThrowOnFirst, wire.get());
    ASSERT_EQ(engine->Start(), 0);
    wire->State("state_Connect");
    wire->Receive(ControlHeader(STYPE_SELECT_REQ, 9));
    wire->Receive(DataHeader(1, 1, false, 1));
    wire->Receive(DataHeader(1, 1, false, 2));
    EXPECT_GE(wire->WaitContains("got 2", 10000), 0);
    engine->Release();
}

// result stays -1 until the callback's SendSync returns. The fields are atomic because the
// callback writes them on the dispatcher thread while the test thread reads them.
struct NestedSync {
    CHsmsOusideInterface* engine = nullptr;
    std::atomic<int64_t> result{-1};
    std::atomic<int> replyFunction{-1};
};

extern "C" int SyncFromCallback(const char* name, const void*, int, const void*, int, void* user)
{
    auto* n = static_cast<NestedSync*>(user);
    if (std::strcmp(name, "whenever_Receive") != 0)
        return 0;
    HSMS_MSG_HEAD head;
    // Stream 2 with the W-bit appears on the wire as 0x82, and function 13 as 0x0D, which is the
    // header the test waits for.
    head.stream = 2;
    head.function = 13;
    head.SetWbit(true);
    HSMS_MSG_HEAD reply;
    void* data = nullptr;
    int len = 0;
    // The test passes only if the reply, injected by the test thread while this callback is still
    // running, reaches this SendSync.
    n->result.store(n->engine->SendSync(&head, nullptr, 0, &reply, &data, &len));
    if (n->result.load() == 0) {
        n->replyFunction.store(reply.function);
        // The reply body is returned through FreeData only when SendSync succeeded.
        n->engine->FreeData(data);
    }
    return 0;
}

TEST(Dispatch, SyncSendFromInsideACallback)
{
    NestedSync nested;
    auto wire = std::make_shared<FakeWire>();
    nested.engine = new CHsmsOusideInterface(new FakeTransport(wire), {});
    nested.engine->RegisterCallback("whenever_Receive", SyncFromCallback, &nested);
    ASSERT_EQ(nested.engine->Start(), 0);
    wire->State("state_Connect");
    wire->Receive(ControlHeader(STYPE_SELECT_REQ, 9));
    wire->Receive(DataHeader(1, 1, false, 10));
    const int sent = wire->WaitFor("sent 00 00 82 0D", 0, 10000);
    ASSERT_GE(sent, 0);
    const std::string entry = wire->Timeline()[sent];
    // The reply is S2F14, and the last 12 characters of the sent entry carry its four system bytes
    // in hex so that the reply matches.
    wire->Receive(Bytes("00 00 02 0E 00 00" + entry.substr(entry.size() - 12)));
    // This polls for up to 5 s until the callback has stored a result.
    for (int i = 0; i < 500 && nested.result.load() == -1; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(nested.result.load(), 0);
    EXPECT_EQ(nested.replyFunction.load(), 14);
    nested.engine->Release();
}

}  // namespace
