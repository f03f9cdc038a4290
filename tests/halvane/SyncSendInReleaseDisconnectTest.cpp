// A synchronous send inside the "state_Disconnect" that Release raises
// fails with 39023, whichever thread reports that state: the releasing
// thread, or the dispatcher when the release came while it reported
// "state_Select".
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "halvane/hsmsobject/HalvaneCodes.h"
#include "platform/Event.h"
#include "tests/halvane/support/ScriptedPeer.h"
#include "tests/halvane/support/TestEngine.h"

namespace {

// Shared by the test thread and the callback, which runs on engine threads, hence the atomics. The
// result starts at -1, so a value that stays -1 shows the disconnect send never ran.
struct SyncAtDisconnect {
    CHsmsOusideInterface* engine = nullptr;
    int selectMs = 0;  // how long "state_Select" takes
    platform::ManualResetEvent selecting;
    std::atomic<int> disconnects{0};
    std::atomic<int64_t> result{-1};
};

// Ignores every callback but whenever_State with a state string. On state_Select it signals
// selecting and then sleeps selectMs to keep the reporting thread busy. Only the first
// state_Disconnect makes the synchronous S1F1 send, since fetch_add returns 0 just once.
extern "C" int SendAtDisconnect(const char* name, const void*, int, const void* p2, int, void* user)
{
    auto* u = static_cast<SyncAtDisconnect*>(user);
    if (std::strcmp(name, "whenever_State") != 0 || p2 == nullptr)
        return 0;
    const std::string state = static_cast<const char*>(p2);
    if (state == "state_Select") {
        u->selecting.Set();
        std::this_thread::sleep_for(std::chrono::milliseconds(u->selectMs));
    } else if (state == "state_Disconnect" && u->disconnects.fetch_add(1) == 0) {
        HSMS_MSG_HEAD head{};
        head.stream = 1;
        head.function = 1;
        head.SetWbit(true);
        HSMS_MSG_HEAD reply{};
        u->result.store(u->engine->SendSync(&head, nullptr, 0, &reply, nullptr, nullptr));
    }
    return 0;
}

struct ReleaseCase {
    const char* name;
    int selectMs;
};

// With 0 the select callback returns at once and the test waits a further 50 ms before Release.
// With 300 Release comes while the callback still sleeps.
const ReleaseCase kCases[] = {
    {"after the select was heard", 0},
    {"while the select is being heard", 300},
};

constexpr int kRounds = 6;

TEST(SyncSendInReleaseDisconnect, FailsWith39023OnEveryThread)
{
    for (const ReleaseCase& c : kCases) {
        for (int round = 0; round < kRounds; ++round) {
            RealEngine e(false);
            SyncAtDisconnect user;
            user.engine = e.engine;
            user.selectMs = c.selectMs;
            // Registered before the engine starts listening, so the callback hears the connect and
            // select states.
            e.engine->RegisterCallback("whenever_State", SendAtDisconnect, &user);
            const int port = e.StartPassiveOnFreePort();
            ASSERT_GT(port, 0);
            ScriptedPeer peer;
            ASSERT_TRUE(peer.ConnectAndSelect(port, 1));
            ASSERT_TRUE(user.selecting.Wait(10000));
            if (c.selectMs == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // The check right after Release relies on the disconnect callback having stored its
            // result by the time Release returns.
            e.Release();
            EXPECT_EQ(user.result.load(), HSMS_ERR_SYNC_ON_RECEIVE_THREAD)
                << c.name << ", round " << round;
        }
    }
}

}  // namespace
