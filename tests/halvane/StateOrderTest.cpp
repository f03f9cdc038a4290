// The states of one connection reach the user in the order they happened,
// also when the peer drops the connection right after Select.rsp: never
// "state_Select" after the "state_Disconnect" of its connection.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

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

}  // namespace
