/*
 * Checks the two-kind gate that stops sends and callbacks. A Pass taken while its kind is open
 * converts to true, and once that kind is closed the close waits for it, while the other kind
 * stays open. Release runs its function once: on the caller's thread outside a callback, and on
 * another thread inside one. Either way it leaves the gate closed to sends.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "platform/Event.h"
#include "platform/ReleaseGate.h"

using platform::ReleaseGate;
using namespace std::chrono_literals;

// Each kind closes on its own; a pass given before the close goes on and is
// waited for, none is given after it.
TEST(ReleaseGate, ClosingAKindRefusesItAndWaitsForThePassesGiven)
{
    struct Case {
        const char* name;
        ReleaseGate::Kind closed;
        ReleaseGate::Kind other;
    };
    const Case cases[] = {
        {"sends", ReleaseGate::Kind::Send, ReleaseGate::Kind::Callback},
        {"callbacks", ReleaseGate::Kind::Callback, ReleaseGate::Kind::Send},
    };
    for (const Case& c : cases) {
        ReleaseGate gate;
        auto close = [&] {
            c.closed == ReleaseGate::Kind::Send ? gate.CloseToSends() : gate.CloseToCallbacks();
        };
        auto wait = [&] {
            c.closed == ReleaseGate::Kind::Send ? gate.WaitSends() : gate.WaitCallbacks();
        };
        platform::ManualResetEvent letGo;
        platform::ManualResetEvent passed;
        // The holder takes its pass before the close and keeps it until letGo, so the wait started
        // below must still be blocked 100 ms later.
        std::thread holder([&] {
            const ReleaseGate::Pass pass(gate, c.closed);
            EXPECT_TRUE(pass) << c.name;
            passed.Set();
            letGo.Wait(10000);
        });
        ASSERT_TRUE(passed.Wait(10000)) << c.name;
        close();
        // A pass asked for after the close converts to false at once.
        EXPECT_FALSE(ReleaseGate::Pass(gate, c.closed)) << c.name;
        EXPECT_TRUE(ReleaseGate::Pass(gate, c.other)) << c.name;
        auto waited = std::async(std::launch::async, wait);
        EXPECT_EQ(waited.wait_for(100ms), std::future_status::timeout) << c.name;
        letGo.Set();
        EXPECT_EQ(waited.wait_for(10s), std::future_status::ready) << c.name;
        holder.join();
        // Only the case that closed sends reports sends closed.
        EXPECT_EQ(gate.IsClosedToSends(), c.closed == ReleaseGate::Kind::Send) << c.name;
    }
}

// Outside a callback the release runs at once; inside one it runs on another
// thread and the gate is closed to callbacks before Release returns; a
// second Release does nothing.
TEST(ReleaseGate, ReleaseRunsHereOrElsewhereAndOnce)
{
    for (const bool inside : {false, true}) {
        ReleaseGate gate;
        std::atomic<int> runs{0};
        std::atomic<bool> ranHere{false};
        platform::ManualResetEvent ran;
        const auto caller = std::this_thread::get_id();
        auto release = [&] {
            ranHere.store(std::this_thread::get_id() == caller);
            runs.fetch_add(1);
            ran.Set();
        };
        if (inside) {
            // Holding a callback pass marks this thread as inside a callback, and that is what
            // sends the release to another thread.
            const ReleaseGate::Pass callback(gate, ReleaseGate::Kind::Callback);
            ASSERT_TRUE(callback);
            EXPECT_TRUE(gate.IsCallingThreadInCallback());
            gate.Release(release, "test");
            // Callbacks are already refused here, even while this thread's own callback pass is
            // still held.
            EXPECT_FALSE(ReleaseGate::Pass(gate, ReleaseGate::Kind::Callback));
            gate.Release(release, "test");
        } else {
            EXPECT_FALSE(gate.IsCallingThreadInCallback());
            gate.Release(release, "test");
            // When Release runs on the caller's thread, it leaves the gate open to callbacks.
            EXPECT_TRUE(ReleaseGate::Pass(gate, ReleaseGate::Kind::Callback));
            gate.Release(release, "test");
        }
        ASSERT_TRUE(ran.Wait(10000)) << inside;
        EXPECT_EQ(ranHere.load(), !inside);
        EXPECT_FALSE(ReleaseGate::Pass(gate, ReleaseGate::Kind::Send)) << inside;
        // The pause gives a second run, had one started on another thread, time to show in the
        // count.
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(runs.load(), 1) << inside;
    }
}
