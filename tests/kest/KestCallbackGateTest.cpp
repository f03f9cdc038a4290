// No user callback of a Kest object begins after a Release made from inside
// another callback has returned, also when that callback is on its way on
// another thread: it found its registration before the release and is held
// before its call (see CallbackRace). The engine is a stand-in whose
// release, as the real one's, waits for the threads raising its events.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "kest/CKestMsgHandle.h"
#include "tests/quenlet/FakeEngine.h"
#include "tests/support/CallbackRace.h"

namespace {

using namespace std::chrono_literals;

constexpr int kRounds = 3;

// A state releases; a received message races it.
void KestRaceEvent(const char* name, void*, void*, void* user)
{
    static_cast<CallbackRace*>(user)->OnCallback(std::strcmp(name, "whenever_State") == 0);
}

TEST(KestCallbackGate, NoCallbackBeginsAfterAReleaseFromInsideAnother)
{
    for (int round = 0; round < kRounds; ++round) {
        FakeEngine engine;
        engine.releaseWaitsForRaises = true;
        auto* kest = new CKestMsgHandle(&engine);
        CallbackRace race;
        race.release = [kest] { kest->Release(); };
        kest->RegisterCallback("whenever_Receive", KestRaceEvent, &race);
        kest->RegisterCallback("whenever_State", KestRaceEvent, &race);
        ASSERT_EQ(kest->Start(), 0);

        race.armed.store(true);
        std::thread transport(
            [&engine] { engine.Raise("whenever_State", nullptr, 0, "state_Connect", 13); });
        ASSERT_TRUE(race.holding.Wait(10000));
        {
            TableLockHolder lock([kest](const char* name) {
                kest->RegisterCallback(name, KestRaceEvent, nullptr);
            });
            // The message's callback finds its registration held meanwhile.
            std::thread dispatcher([&engine] {
                HSMS_MSG_HEAD head;
                head.stream = 1;
                head.function = 1;
                engine.Raise("whenever_Receive", &head, static_cast<int>(sizeof head), nullptr,
                             0);
            });
            std::this_thread::sleep_for(100ms);
            race.go.Set();
            EXPECT_TRUE(race.releaseReturned.Wait(10000)) << round;
            lock.Stop();
            dispatcher.join();
        }
        transport.join();
        ASSERT_TRUE(engine.WaitReleaseReturned(10000)) << round;
        EXPECT_EQ(race.afterRelease.load(), 0) << "round " << round;
    }
}

}  // namespace
