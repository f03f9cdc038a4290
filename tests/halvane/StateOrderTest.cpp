// The states of one connection reach the user in the order they happened,
// also when the peer drops the connection right after Select.rsp: never
// "state_Select" after the "state_Disconnect" of its connection; and a slow
// state callback holds up no thread of the transport.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/TickCount.h"
#include "tests/halvane/support/HeldEngine.h"
#include "tests/halvane/support/ScriptedPeer.h"
#include "tests/halvane/support/TestEngine.h"

namespace {

using namespace std::chrono_literals;

constexpr int kCycles = 200;

TEST(StateOrder, PeerDroppingRightAfterSelectRspNeverSeesSelectAfterDisconnect)
{
    RealEngine e;
    const int port = e.StartPassiveOnFreePort();
    ASSERT_GT(port, 0);
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        ScriptedPeer peer;
        ASSERT_TRUE(peer.Connect(port, 10000)) << cycle;
        ASSERT_TRUE(peer.Send(Frame("FF FF 00 00 00 01 " + SbHex(0x100 + cycle))));
        ASSERT_TRUE(peer.Read(10000).has_value()) << cycle;
        peer.Close();
    }
    // Every connection has ended once as many disconnects as connects came.
    std::vector<std::string> states;
    for (int i = 0; i < 1000; ++i) {
        states.clear();
        int connects = 0;
        int disconnects = 0;
        for (const auto& entry : e.log->Timeline()) {
            if (entry.rfind("state ", 0) != 0 || entry == "state state_Listen")
                continue;
            states.push_back(entry.substr(6));
            connects += entry == "state state_Connect" ? 1 : 0;
            disconnects += entry == "state state_Disconnect" ? 1 : 0;
        }
        if (connects == kCycles && disconnects >= kCycles)
            break;
        std::this_thread::sleep_for(10ms);
    }

    int connects = 0;
    bool disconnected = true;
    for (size_t i = 0; i < states.size(); ++i) {
        if (states[i] == "state_Connect") {
            EXPECT_TRUE(disconnected) << "connect before the previous disconnect at " << i;
            disconnected = false;
            ++connects;
        } else if (states[i] == "state_Disconnect") {
            disconnected = true;
        } else if (states[i] == "state_Select") {
            EXPECT_FALSE(disconnected) << "select after its disconnect at " << i;
        }
    }
    EXPECT_EQ(connects, kCycles);
}

// A "state_Select" callback that takes long holds up no transport thread:
// the connection its peer drops ends at once, the next peer is served at
// once, and the user hears every state afterwards, one at a time, in order.
TEST(StateOrder, ASlowSelectCallbackHoldsUpNoTransportThread)
{
    HeldEngine slow("state state_Select");
    ASSERT_GT(slow.port, 0);
    HeldCallback& held = slow.held;
    {
        ScriptedPeer first;
        ASSERT_TRUE(first.ConnectAndSelect(slow.port, 1));
        ASSERT_TRUE(held.WaitHeld(10000));
    }
    ScriptedPeer second;
    ASSERT_TRUE(second.Connect(slow.port, 10000));
    const uint64_t start = platform::TickCount();
    ASSERT_TRUE(second.Send(Frame("FF FF 00 00 00 01 00 00 00 02")));
    const auto selectRsp = second.Read(10000);
    ASSERT_TRUE(selectRsp.has_value());
    EXPECT_EQ(Hex(*selectRsp), "FF FF 00 00 00 02 00 00 00 02");
    EXPECT_LT(platform::TickCount() - start, 2000u);
    EXPECT_TRUE(held.IsHeld());

    held.LetGo();
    std::vector<std::string> states;
    for (int i = 0; i < 1000 && states.size() < 5; ++i) {
        std::this_thread::sleep_for(10ms);
        states = slow.Heard();
    }
    const std::vector<std::string> expect = {"state state_Connect", "state state_Select",
                                             "state state_Disconnect", "state state_Connect",
                                             "state state_Select"};
    EXPECT_EQ(states, expect);
    EXPECT_EQ(held.overlaps.load(), 0);
}

}  // namespace
