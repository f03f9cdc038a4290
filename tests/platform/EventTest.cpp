/*
 * Exercises the manual-reset event and the thread helpers. Once set, an event stays set for every
 * waiter until Reset, and a timed wait gives up near its limit. WaitAny reports the lowest set
 * index, and a waiter may free the event as soon as it wakes. StartThread starts a std::thread in
 * place, and JoinThread joins it at most once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/Event.h"
#include "platform/Thread.h"
#include "platform/TickCount.h"

using platform::ManualResetEvent;

TEST(ManualResetEvent, StaysSetUntilReset)
{
    ManualResetEvent event;
    EXPECT_FALSE(event.IsSet());
    // A timeout of 0 only polls the current state.
    EXPECT_FALSE(event.Wait(0));
    event.Set();
    EXPECT_TRUE(event.Wait(0));
    EXPECT_TRUE(event.Wait(0));
    event.Reset();
    EXPECT_FALSE(event.Wait(10));
}

TEST(ManualResetEvent, TimeoutIsHonoured)
{
    ManualResetEvent event;
    const uint64_t start = platform::TickCount();
    EXPECT_FALSE(event.Wait(100));
    const uint64_t elapsed = platform::TickCount() - start;
    // The wait may end up to 10 ms short of 100 as TickCount measures it; the 2000 ms bound only
    // fails a wait that runs far past its timeout.
    EXPECT_GE(elapsed, 90u);
    EXPECT_LT(elapsed, 2000u);
}

TEST(ManualResetEvent, SetFromAnotherThreadWakesEveryWaiter)
{
    ManualResetEvent event;
    std::atomic<int> woken{0};
    // A timeout of -1 waits without limit. A single Set must release both waiters, because waking
    // one does not clear the event.
    std::thread a([&] { if (event.Wait(-1)) ++woken; });
    std::thread b([&] { if (event.Wait(5000)) ++woken; });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    event.Set();
    a.join();
    b.join();
    EXPECT_EQ(woken.load(), 2);
}

TEST(ManualResetEvent, WaitAnyGivesLowestSetIndexOrTimeout)
{
    ManualResetEvent first, second;
    // -1 means neither event was set within the 20 ms.
    EXPECT_EQ(ManualResetEvent::WaitAny({&first, &second}, 20), -1);
    second.Set();
    EXPECT_EQ(ManualResetEvent::WaitAny({&first, &second}, 0), 1);
    first.Set();
    // With both events set, index 0 wins.
    EXPECT_EQ(ManualResetEvent::WaitAny({&first, &second}, 0), 0);

    ManualResetEvent third, fourth;
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        fourth.Set();
    });
    EXPECT_EQ(ManualResetEvent::WaitAny({&third, &fourth}, 5000), 1);
    setter.join();
}

// A waiter destroys the event as soon as it wakes; the setter must be done
// with it by then (ASan and TSan catch the fault this guards).
TEST(ManualResetEvent, WaiterMayDestroyEventRightAfterWaking)
{
    // Each round repeats the race between Set finishing and the waiter freeing the event. 500
    // rounds make it likely that a late touch by Set shows up under a sanitizer.
    for (int i = 0; i < 500; ++i) {
        auto event = std::make_unique<ManualResetEvent>();
        ManualResetEvent* raw = event.get();
        std::thread setter([raw] { raw->Set(); });
        event->Wait(-1);
        event.reset();
        setter.join();
    }
    SUCCEED();
}

TEST(Thread, StartAndJoin)
{
    std::thread thread;
    std::atomic<bool> ran{false};
    ASSERT_TRUE(platform::StartThread(thread, [&] { ran = true; }));
    platform::JoinThread(thread);
    EXPECT_TRUE(ran.load());
    EXPECT_FALSE(thread.joinable());
    platform::JoinThread(thread);  // joining nothing is harmless
}
