// Data messages taken while the session was selected all reach the user, in
// arrival order and before their connection's "state_Disconnect", also when
// the peer ends the connection before the dispatcher got to them.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/halvane/support/ScriptedPeer.h"
#include "tests/halvane/support/TestEngine.h"

namespace {

// A user whose receive callback takes slowMs on the first message of each
// connection; both events are recorded into the log.
struct SlowUser {
    FakeWire* log;
    int slowMs = 0;
    bool slowed = false;  // dispatcher only
};

extern "C" int SlowFirstMessage(const char* name, const void* p1, int l1, const void* p2, int l2,
                                void* user)
{
    auto* u = static_cast<SlowUser*>(user);
    if (std::strcmp(name, "whenever_Receive") == 0 && u->slowMs > 0 && !u->slowed) {
        u->slowed = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(u->slowMs));
    }
    if (std::strcmp(name, "whenever_State") == 0)
        u->slowed = false;
    return RecordEvent(name, p1, l1, p2, l2, u->log);
}

struct EndCase {
    const char* name;
    int messages;
    int slowMs;  // the first message's callback
    bool reset;  // the peer resets instead of closing
};

const EndCase kCases[] = {
    {"five then close", 5, 0, false},
    {"fifty then close", 50, 0, false},
    {"six behind a slow callback then close", 6, 200, false},
    {"six behind a slow callback then reset", 6, 200, true},
};

constexpr int kRounds = 5;

std::vector<uint8_t> S6F11(uint32_t systemBytes)
{
    return Frame("00 00 06 0B 00 00 " + SbHex(systemBytes), {0x01, 0x00});
}

// What the user heard of one connection: the received system bytes in
// order, and whether "state_Disconnect" came after all of them.
struct Heard {
    std::vector<std::string> received;
    bool disconnectLast = false;
};

Heard HeardOf(const std::vector<std::string>& timeline)
{
    Heard heard;
    for (const std::string& entry : timeline) {
        if (entry.rfind("recv ", 0) == 0)
            heard.received.push_back(entry.substr(0, entry.find(" dev=")));
        if (entry == "state state_Disconnect")
            heard.disconnectLast = true;
        else if (entry.rfind("recv ", 0) == 0)
            heard.disconnectLast = false;
    }
    return heard;
}

class ConnectionEndDelivery : public ::testing::TestWithParam<EndCase> {};

TEST_P(ConnectionEndDelivery, EveryTakenMessageIsHeardInOrderBeforeTheEnd)
{
    const EndCase& c = GetParam();
    RealEngine e(false);
    SlowUser user{e.log.get(), c.slowMs};
    e.engine->RegisterCallback("whenever_Receive", SlowFirstMessage, &user);
    e.engine->RegisterCallback("whenever_State", SlowFirstMessage, &user);
    const int port = e.StartPassiveOnFreePort();
    ASSERT_GT(port, 0);
    std::vector<std::string> expect;
    for (int i = 1; i <= c.messages; ++i)
        expect.push_back("recv S6F11 W0 sb=" + std::to_string(i));

    for (int round = 0; round < kRounds; ++round) {
        e.log->ClearTimeline();
        ScriptedPeer peer;
        ASSERT_TRUE(peer.ConnectAndSelect(port, 0x1000 + round)) << round;
        std::vector<std::vector<uint8_t>> burst;
        for (int i = 1; i <= c.messages; ++i)
            burst.push_back(S6F11(static_cast<uint32_t>(i)));
        ASSERT_TRUE(peer.Send(burst));
        if (c.reset) {
            const linger abort{1, 0};
            ::setsockopt(peer.Fd(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        }
        peer.Close();
        ASSERT_GE(e.log->WaitFor("state state_Disconnect", 0, 20000), 0) << round;
        const Heard heard = HeardOf(e.log->Timeline());
        EXPECT_EQ(heard.received, expect) << c.name << ", round " << round;
        EXPECT_TRUE(heard.disconnectLast) << c.name << ", round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ConnectionEndDelivery, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EndCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

}  // namespace
