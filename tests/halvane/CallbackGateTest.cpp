// No user callback of the engine begins after a Release made from inside
// another callback has returned, also when that callback is on its way on
// another thread: it found its registration before the release and is held
// before its call (see CallbackRace).
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "halvane/hsmsobject/CHsmsOusideInterface.h"
#include "tests/halvane/support/FakeTransport.h"
#include "tests/halvane/support/TestEngine.h"
#include "tests/support/CallbackRace.h"

namespace {

using namespace std::chrono_literals;

constexpr int kRounds = 3;

struct EngineRace : CallbackRace {
    platform::ManualResetEvent selected;
};

// A transport state releases; a received message races it.
extern "C" int RaceEvent(const char* name, const void*, int, const void* param2, int, void* user)
{
    auto* race = static_cast<EngineRace*>(user);
    const bool state = std::strcmp(name, "whenever_State") == 0 && param2 != nullptr;
    if (state && std::strcmp(static_cast<const char*>(param2), "state_Select") == 0)
        race->selected.Set();
    race->OnCallback(state && std::strcmp(static_cast<const char*>(param2), "state_Connect") == 0);
    return 0;
}

bool WaitReleased(FakeWire& wire, int timeoutMs)
{
    for (int waited = 0; waited < timeoutMs; waited += 10) {
        if (wire.IsReleased())
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

TEST(CallbackGate, NoCallbackBeginsAfterAReleaseFromInsideAnother)
{
    for (int round = 0; round < kRounds; ++round) {
        auto wire = std::make_shared<FakeWire>();
        wire->SetReleaseWaitsForCalls(true);
        auto* engine = new CHsmsOusideInterface(new FakeTransport(wire), {});
        EngineRace race;
        race.release = [engine] { engine->Release(); };
        engine->RegisterCallback("whenever_Receive", RaceEvent, &race);
        engine->RegisterCallback("whenever_State", RaceEvent, &race);
        ASSERT_EQ(engine->Start(), 0);
        wire->State("state_Connect");
        wire->Receive(ControlHeader(STYPE_SELECT_REQ, 1));
        ASSERT_TRUE(race.selected.Wait(10000));

        // A state on a transport thread: its callback holds, then releases
        // from inside (a new connection's state leaves the session selected).
        race.armed.store(true);
        std::thread transport([&wire] { wire->State("state_Connect"); });
        ASSERT_TRUE(race.holding.Wait(10000));
        {
            TableLockHolder lock(
                [engine](const char* name) { engine->RegisterCallback(name, RaceEvent, nullptr); });
            // The message's callback finds its registration held meanwhile.
            wire->Receive(DataHeader(1, 1, false, 5));
            std::this_thread::sleep_for(100ms);
            race.go.Set();
            EXPECT_TRUE(race.releaseReturned.Wait(10000)) << round;
        }
        transport.join();
        ASSERT_TRUE(WaitReleased(*wire, 10000)) << round;
        std::this_thread::sleep_for(200ms);  // a callback let through shows by now
        EXPECT_EQ(race.afterRelease.load(), 0) << "round " << round;
    }
}

}  // namespace
