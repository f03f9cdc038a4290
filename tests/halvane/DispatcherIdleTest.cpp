// The dispatcher stays a while for the next frame instead of a thread being
// started per burst: frames spaced closer than that share one dispatcher
// thread, frames that arrive around the moment it gives up are still
// dispatched in order and one at a time, and Release does not wait for an
// idle dispatcher.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "halvane/hsmsobject/HalvaneCodes.h"
#include "tests/halvane/support/TestEngine.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct Seen {
    std::mutex lock;
    std::vector<uint32_t> order;
    std::vector<std::thread::id> threads;
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};

    size_t Count()
    {
        std::lock_guard<std::mutex> guard(lock);
        return order.size();
    }
    bool WaitCount(size_t n)
    {
        for (int i = 0; i < 1000; ++i) {
            if (Count() >= n)
                return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }
};

extern "C" int RecordSeen(const char* name, const void* p1, int, const void*, int, void* user)
{
    auto* seen = static_cast<Seen*>(user);
    if (std::strcmp(name, "whenever_Receive") != 0)
        return 0;
    if (seen->inside.fetch_add(1) != 0)
        seen->overlaps.fetch_add(1);
    HSMS_MSG_HEAD head;
    std::memcpy(&head, p1, sizeof(head));
    {
        std::lock_guard<std::mutex> guard(seen->lock);
        seen->order.push_back(head.GetSystemBytes());
        seen->threads.push_back(std::this_thread::get_id());
    }
    seen->inside.fetch_sub(1);
    return 0;
}

// A selected engine over the fake transport whose data messages go to Seen.
struct DispatcherIdle : ::testing::Test {
    void SetUp() override
    {
        engine = new CHsmsOusideInterface(new FakeTransport(wire), {});
        engine->RegisterCallback("whenever_Receive", RecordSeen, &seen);
        engine->RegisterCallback("whenever_State", RecordEvent, wire.get());
        ASSERT_EQ(engine->Start(), 0);
        wire->State("state_Connect");
        wire->Receive(ControlHeader(STYPE_SELECT_REQ, 1));
        ASSERT_GE(wire->WaitContains("state state_Select", 10000), 0);
    }
    void TearDown() override { Release(); }
    void Release()
    {
        if (engine != nullptr)
            engine->Release();
        engine = nullptr;
    }
    void Send(uint32_t systemBytes) { wire->Receive(DataHeader(1, 1, false, systemBytes)); }

    Seen seen;
    std::shared_ptr<FakeWire> wire = std::make_shared<FakeWire>();
    CHsmsOusideInterface* engine = nullptr;
};

TEST_F(DispatcherIdle, FramesSpacedByPausesShareOneDispatcherThread)
{
    for (uint32_t sb = 10; sb < 15; ++sb) {
        Send(sb);
        ASSERT_TRUE(seen.WaitCount(sb - 9));
        std::this_thread::sleep_for(50ms);
    }
    std::lock_guard<std::mutex> guard(seen.lock);
    EXPECT_EQ(seen.order, (std::vector<uint32_t>{10, 11, 12, 13, 14}));
    for (const std::thread::id& id : seen.threads) {
        EXPECT_EQ(id, seen.threads.front());
        EXPECT_NE(id, std::this_thread::get_id());  // never the receiving thread
    }
}

// Pauses around the idle time: a frame either finds the waiting dispatcher
// or starts the next one, never neither and never both.
TEST_F(DispatcherIdle, FramesAroundTheIdleLimitAreDispatchedInOrderOneAtATime)
{
    uint32_t sb = 100;
    std::vector<uint32_t> expected;
    for (const auto pause : {1980ms, 2000ms, 2020ms}) {
        for (int i = 0; i < 50; ++i) {
            expected.push_back(sb);
            Send(sb++);
        }
        ASSERT_TRUE(seen.WaitCount(expected.size()));
        std::this_thread::sleep_for(pause);
    }
    std::lock_guard<std::mutex> guard(seen.lock);
    EXPECT_EQ(seen.order, expected);
    EXPECT_EQ(seen.overlaps.load(), 0);
}

TEST_F(DispatcherIdle, ReleaseDoesNotWaitForAnIdleDispatcher)
{
    Send(7);
    ASSERT_TRUE(seen.WaitCount(1));
    const auto start = Clock::now();
    Release();
    // The dispatcher would otherwise sit out its idle time of 2 s.
    EXPECT_LT(Clock::now() - start, 1500ms);
}

}  // namespace
