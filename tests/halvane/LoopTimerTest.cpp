/*
 * Checks CLoopTimer, one polling thread that holds deadlines keyed by a user serial and an id, and
 * sets a deadline's event when it expires. Start hands out a new nonzero serial and runs the
 * thread for the first user. Stop discards that user's deadlines and ends the thread when the last
 * user stops, while Shutdown ends it for good. CLoopTimerUser wraps one serial for its lifetime,
 * so deadlines of different users never mix, and its IsPending can serve as CHsmsParam's pending
 * check for system bytes. The tests cover expiry, removal, races between the two, and process exit
 * with users never released.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "halvane/commonfunc/CHsmsParam.h"
#include "halvane/commonfunc/timer/CLoopTimer.h"
#include "halvane/commonfunc/timer/CLoopTimerUser.h"
#include "platform/TickCount.h"

namespace {

using platform::ManualResetEvent;
using platform::TickCount;

// Bounds are generous: the timer polls every 100 ms and CI machines are slow.
constexpr int kNeverMs = 10000;
// The allowed lateness past a deadline. The 100 ms polling alone can delay an expiry by up to one
// step.
constexpr uint64_t kLateMs = 3000;

// A deadline is pending until it expires. After expiry, RemoveTimer returns false, which is how a
// caller tells an expired deadline from one it removed.
TEST(LoopTimer, DeadlineExpiresAfterItsTimeout)
{
    CLoopTimer timer;
    const uint64_t serial = timer.Start();
    ManualResetEvent event;
    const uint64_t start = TickCount();
    timer.AddTimer(serial, 1, 1000, &event);
    EXPECT_TRUE(timer.IsPending(serial, 1));

    ASSERT_TRUE(event.Wait(kNeverMs));
    const uint64_t elapsed = TickCount() - start;
    EXPECT_GE(elapsed, 1000u);
    EXPECT_LT(elapsed, 1000 + kLateMs);
    EXPECT_FALSE(timer.RemoveTimer(serial, 1));
    EXPECT_FALSE(timer.IsPending(serial, 1));
    timer.Stop(serial);
}

// RemoveTimer returns true only for the first removal, and the event stays unset for four times
// the timeout.
TEST(LoopTimer, RemovedDeadlineNeverFires)
{
    CLoopTimer timer;
    const uint64_t serial = timer.Start();
    ManualResetEvent event;
    timer.AddTimer(serial, 2, 150, &event);
    EXPECT_TRUE(timer.RemoveTimer(serial, 2));
    EXPECT_FALSE(timer.RemoveTimer(serial, 2));
    EXPECT_FALSE(event.Wait(600));
    timer.Stop(serial);
}

// Deadlines for a serial before any Start, or for a stopped serial, are dropped without firing.
// The thread keeps running while any started user is left.
TEST(LoopTimer, OnlyUsersRegisterDeadlines)
{
    CLoopTimer timer;
    ManualResetEvent event;
    timer.AddTimer(1, 1, 10, &event);  // nobody has started the timer
    EXPECT_FALSE(timer.IsPending(1, 1));
    EXPECT_FALSE(timer.RemoveTimer(1, 1));

    const uint64_t gone = timer.Start();
    const uint64_t alive = timer.Start();
    timer.Stop(gone);
    timer.AddTimer(gone, 1, 10, &event);
    EXPECT_FALSE(timer.IsPending(gone, 1));
    EXPECT_FALSE(event.Wait(300));
    timer.Stop(gone);  // a second stop of the same user changes nothing
    EXPECT_TRUE(timer.IsRunning());
    timer.Stop(alive);
    EXPECT_FALSE(timer.IsRunning());
}

// Stop ends the thread within kLateMs even with a 100-second deadline waiting, and that deadline
// is gone. The next Start brings the thread back with a serial not used before.
TEST(LoopTimer, ThreadRestartsForTheNextFirstUser)
{
    CLoopTimer timer;
    const uint64_t first = timer.Start();
    EXPECT_TRUE(timer.IsRunning());
    timer.AddTimer(first, 3, 100000, nullptr);
    const uint64_t start = TickCount();
    timer.Stop(first);  // ends the thread although a deadline is pending
    EXPECT_LT(TickCount() - start, kLateMs);
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_FALSE(timer.IsPending(first, 3));

    const uint64_t second = timer.Start();
    EXPECT_NE(second, first);
    EXPECT_NE(second, 0u);
    EXPECT_TRUE(timer.IsRunning());
    ManualResetEvent event;
    timer.AddTimer(second, 3, 50, &event);
    EXPECT_TRUE(event.Wait(kNeverMs));
    timer.Stop(second);
}

// Both users use id 1, yet the short deadline expires only for the first user, while the second
// user's stays pending.
TEST(LoopTimer, EnginesWithTheSameSystemBytesKeepTheirOwnDeadlines)
{
    CLoopTimer timer;
    CLoopTimerUser first(timer);
    CLoopTimerUser second(timer);
    ASSERT_NE(first.Serial(), second.Serial());
    ManualResetEvent short_;
    ManualResetEvent long_;
    first.AddTimer(1, 100, &short_);
    second.AddTimer(1, 100000, &long_);

    ASSERT_TRUE(short_.Wait(kNeverMs));
    EXPECT_FALSE(first.IsPending(1));
    EXPECT_TRUE(second.IsPending(1));
    EXPECT_FALSE(long_.IsSet());
    EXPECT_TRUE(second.RemoveTimer(1));
}

// Leaving the scope ends the user and its deadline. A later user gets a new serial, so id 5 is
// free for it and fires normally.
TEST(LoopTimer, LaterEngineNeverSeesADeadlineOfAReleasedOne)
{
    CLoopTimer timer;
    uint64_t released = 0;
    {
        CLoopTimerUser engine(timer);
        released = engine.Serial();
        engine.AddTimer(5, 100000, nullptr);
    }
    CLoopTimerUser later(timer);
    EXPECT_NE(later.Serial(), released);
    EXPECT_FALSE(later.IsPending(5));
    EXPECT_FALSE(later.RemoveTimer(5));
    ManualResetEvent event;
    later.AddTimer(5, 50, &event);
    EXPECT_TRUE(event.Wait(kNeverMs));
}

// Only the engine's ids 1 and 3 count as pending. The first draw would be 1 and becomes 2; the
// next would be 3 and becomes 4. The other user's id 2 is never reported as pending.
TEST(LoopTimer, SystemBytesSkipWhatTheTimerHolds)
{
    CLoopTimer timer;
    CLoopTimerUser engine(timer);
    CLoopTimerUser other(timer);
    CHsmsParam param;
    param.SetPendingCheck([&engine](uint32_t sb) { return engine.IsPending(sb); });

    engine.AddTimer(1, 100000, nullptr);
    engine.AddTimer(3, 100000, nullptr);
    other.AddTimer(2, 100000, nullptr);  // another engine's transaction is no hindrance
    EXPECT_EQ(param.NextSystemBytes(), 2);
    EXPECT_EQ(param.NextSystemBytes(), 4);
}

// Expiry against removal from many threads: each deadline ends exactly once,
// either removed by its owner or expired with its event set.
TEST(LoopTimer, EachDeadlineEndsExactlyOnce)
{
    CLoopTimer timer;
    std::atomic<int> removed{0};
    std::atomic<int> expired{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            CLoopTimerUser engine(timer);
            for (uint32_t id = 1; id <= 12; ++id) {
                ManualResetEvent event;
                // Timeouts are 0, 1 or 2 ms (id % 3). Even ids wait up to 1 s for the event, so
                // they almost always expire, while odd ids are removed at once and race the
                // thread.
                engine.AddTimer(id, static_cast<int>(id % 3), &event);
                if (id % 2 == 0)
                    event.Wait(1000);
                const bool wasPending = engine.RemoveTimer(id);
                // Exactly one must hold: either the removal found the deadline, or it had expired
                // and set the event.
                EXPECT_NE(wasPending, event.IsSet()) << id;
                (wasPending ? removed : expired)++;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // 4 threads times 12 ids is 48 outcomes. At least one must have expired, and with every user
    // gone the thread has stopped.
    EXPECT_EQ(removed + expired, 48);
    EXPECT_GE(expired, 1);
    EXPECT_FALSE(timer.IsRunning());
}

// After Shutdown, a new Start still returns a serial and AddTimer still stores deadlines, but no
// thread runs. The event is therefore never set, and the deadline stays removable.
TEST(LoopTimer, ShutdownEndsTheThreadForGood)
{
    CLoopTimer timer;
    const uint64_t serial = timer.Start();
    timer.Shutdown();
    EXPECT_FALSE(timer.IsRunning());
    const uint64_t next = timer.Start();
    EXPECT_FALSE(timer.IsRunning());
    ManualResetEvent event;
    timer.AddTimer(next, 1, 10, &event);
    EXPECT_TRUE(timer.IsPending(next, 1));
    EXPECT_FALSE(event.Wait(300));
    EXPECT_TRUE(timer.RemoveTimer(next, 1));
    timer.Stop(next);
    timer.Stop(serial);
}

// A program that never releases its engine objects, with a thread of theirs
// still at work, exits cleanly.
void ExitWithEnginesLeftAlive()
{
    auto* engine = new CLoopTimerUser();  // never released, as in a careless program
    auto* event = new ManualResetEvent();
    engine->AddTimer(1, 100000, event);
    engine->AddTimer(2, 0, nullptr);
    // The detached thread adds and removes in a loop that never ends, so std::exit runs while it
    // may be inside timer calls.
    std::thread([engine] {
        for (uint32_t id = 10;; ++id) {
            engine->AddTimer(id, 0, nullptr);
            engine->RemoveTimer(id);
        }
    }).detach();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    // std::exit runs static destructors, the timer's included, while the engine and its thread are
    // still alive.
    std::exit(0);
}

TEST(LoopTimerDeathTest, ProcessExitsCleanlyWithoutRelease)
{
    // The threadsafe style runs the death-test statement in a freshly started copy of the test
    // program instead of a plain fork, which gtest recommends when threads are present.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ExitWithEnginesLeftAlive(), ::testing::ExitedWithCode(0), "");
}

TEST(LoopTimer, ProcessTimerIsOneObject)
{
    // TheLoopTimer returns one process-wide object, and a default-built CLoopTimerUser registers
    // with it, as IsRunning then shows.
    EXPECT_EQ(&TheLoopTimer(), &TheLoopTimer());
    CLoopTimerUser engine;
    EXPECT_TRUE(TheLoopTimer().IsRunning());
    ManualResetEvent event;
    engine.AddTimer(9, 20, &event);
    EXPECT_TRUE(event.Wait(kNeverMs));
}

}  // namespace
