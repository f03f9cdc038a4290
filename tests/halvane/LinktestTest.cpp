// The linktest thread with a short period: 20 ms steps, 200 ms period.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/TickCount.h"
#include "tests/halvane/support/HeldCallback.h"
#include "tests/halvane/support/TestEngine.h"

namespace {

using namespace std::chrono_literals;

constexpr LinktestTiming kShort{20, 200};
const std::string kLinktestReq = "sent FF FF 00 00 00 05";

int CountLinktests(FakeWire& wire)
{
    int n = 0;
    for (const auto& entry : wire.Timeline())
        n += entry.compare(0, kLinktestReq.size(), kLinktestReq) == 0 ? 1 : 0;
    return n;
}

int CountLinktests(TestEngine& t)
{
    return CountLinktests(*t.wire);
}

TEST(Linktest, FirstRequestOnePeriodAfterSelectThenEveryPeriod)
{
    TestEngine t(true, kShort);
    t.wire->State("state_Connect");
    const uint64_t selected = platform::TickCount();
    ASSERT_TRUE(t.SelectByPeer());
    const int first = t.wire->WaitFor(kLinktestReq, 0, 10000);
    ASSERT_GE(first, 0);
    const uint64_t elapsed = platform::TickCount() - selected;
    EXPECT_GE(elapsed, 180u);
    EXPECT_LT(elapsed, 2000u);

    const int second = t.wire->WaitFor(kLinktestReq, first + 1, 10000);
    ASSERT_GE(second, 0);
    // Each request draws new system bytes from the engine's one counter.
    const auto timeline = t.wire->Timeline();
    EXPECT_NE(timeline[first], timeline[second]);
    EXPECT_EQ(timeline[first], "sent FF FF 00 00 00 05 00 00 00 01");
    EXPECT_EQ(timeline[second], "sent FF FF 00 00 00 05 00 00 00 02");
}

TEST(Linktest, ReceivedFramesResetTheCount)
{
    TestEngine t(true, kShort);
    t.wire->State("state_Connect");
    ASSERT_TRUE(t.SelectByPeer());
    const uint64_t start = platform::TickCount();
    while (platform::TickCount() - start < 1000) {
        t.wire->Receive(ControlHeader(STYPE_LINKTEST_REQ, 0x900));
        std::this_thread::sleep_for(40ms);
    }
    EXPECT_EQ(CountLinktests(t), 0);
    // Silence again: the requests come back.
    EXPECT_GE(t.wire->WaitFor(kLinktestReq, 0, 10000), 0);
}

// Idle time is time without a received frame: messages that wait for a
// callback that takes long count as received.
TEST(Linktest, MessagesWaitingForASlowCallbackCountAsReceived)
{
    auto wire = std::make_shared<FakeWire>();
    HeldCallback held(wire.get(), "recv");
    // A longer period than the others: a loaded machine may pause the
    // sending loop below for a while.
    auto* engine = new CHsmsOusideInterface(new FakeTransport(wire), LinktestTiming{50, 1000});
    held.Register(engine);
    ASSERT_EQ(engine->Start(), 0);
    wire->State("state_Connect");
    wire->Receive(ControlHeader(STYPE_SELECT_REQ, 1));
    wire->Receive(DataHeader(1, 1, false, 2));
    ASSERT_TRUE(held.WaitHeld(10000));
    const uint64_t start = platform::TickCount();
    for (uint32_t sb = 3; platform::TickCount() - start < 2500; ++sb) {
        wire->Receive(DataHeader(1, 1, false, sb));
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(CountLinktests(*wire), 0);
    EXPECT_TRUE(held.IsHeld());
    held.LetGo();
    engine->Release();
}

TEST(Linktest, NeverBeforeSelectAndStopsAtDisconnect)
{
    TestEngine t(true, kShort);
    t.wire->State("state_Connect");
    std::this_thread::sleep_for(600ms);
    EXPECT_EQ(CountLinktests(t), 0);

    ASSERT_TRUE(t.SelectByPeer());
    ASSERT_GE(t.wire->WaitFor(kLinktestReq, 0, 10000), 0);
    t.wire->State("state_Disconnect");
    const int sentAtDisconnect = CountLinktests(t);
    std::this_thread::sleep_for(600ms);
    EXPECT_EQ(CountLinktests(t), sentAtDisconnect);

    // A new connection is not selected yet: still nothing.
    t.wire->State("state_Connect");
    std::this_thread::sleep_for(600ms);
    EXPECT_EQ(CountLinktests(t), sentAtDisconnect);

    // The next select starts the count afresh.
    ASSERT_TRUE(t.SelectByPeer(0x200));
    EXPECT_GE(t.wire->WaitFor(kLinktestReq, t.wire->Timeline().size(), 10000), 0);
}

TEST(Linktest, GoesOnAfterDeselect)
{
    TestEngine t(true, kShort);
    t.wire->State("state_Connect");
    ASSERT_TRUE(t.SelectByPeer());
    t.wire->Receive(ControlHeader(STYPE_DESELECT_REQ, 0x300));
    ASSERT_GE(t.wire->WaitContains("sent FF FF 00 00 00 04 00 00 03 00", 10000), 0);
    const size_t from = t.wire->Timeline().size();
    EXPECT_GE(t.wire->WaitFor(kLinktestReq, from, 10000), 0);
}

TEST(Linktest, ReleaseEndsTheThreadAtOnce)
{
    for (bool selected : {false, true}) {
        TestEngine t(true, LinktestTiming{5000, 10000});
        if (selected) {
            t.wire->State("state_Connect");
            ASSERT_TRUE(t.SelectByPeer());
            std::this_thread::sleep_for(50ms);  // inside a step wait
        }
        const uint64_t start = platform::TickCount();
        t.Release();
        EXPECT_LT(platform::TickCount() - start, 2000u) << selected;
    }
}

}  // namespace
