// The engine over the real transport against a scripted raw-socket peer on
// loopback.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <thread>

#include "platform/TickCount.h"
#include "tests/halvane/support/AnsweringEngine.h"
#include "tests/halvane/support/HeldEngine.h"
#include "tests/halvane/support/ScriptedPeer.h"
#include "tests/halvane/support/TestEngine.h"

namespace {

using namespace std::chrono_literals;

// Shared by the test thread, which polls it, and the engine's callback thread, which fills it in;
// the flags are atomic for that reason, while peer and log are set once before the callback is
// registered.
struct ConnectWatch {
    ScriptedPeer* peer = nullptr;
    FakeWire* log = nullptr;
    std::atomic<bool> accepted{false};
    std::atomic<bool> selectReqWasOut{false};
};

// At "state_Connect", looks whether the Select.req is already on the wire.
extern "C" int WatchConnect(const char* name, const void* p1, int l1, const void* p2, int l2,
                            void* user)
{
    auto* w = static_cast<ConnectWatch*>(user);
    // Acts only on the first "state_Connect" (13 is the byte count of that name); once accepted is
    // set, any later one is only recorded.
    if (std::strcmp(name, "whenever_State") == 0 && l2 == 13 &&
        std::memcmp(p2, "state_Connect", 13) == 0 && !w->accepted.load()) {
        // This thread raises the state: a Select.req sent only after the
        // callback could not be seen from here.
        w->selectReqWasOut.store(w->peer->AcceptSelecting(10000));
        w->accepted.store(true);
    }
    // Every event, including the one handled above, still goes to RecordEvent, so the timeline
    // checked below holds the full order.
    return RecordEvent(name, p1, l1, p2, l2, w->log);
}

TEST(ScriptedPeer, ActiveSideSelectsBeforeReportingConnect)
{
    ScriptedPeer peer;
    const int port = peer.Listen();
    ASSERT_GT(port, 0);
    // Declared before the engine: releasing it raises "state_Disconnect",
    // which still reaches the watch.
    ConnectWatch watch;
    RealEngine e(false);
    auto& log = e.log;
    watch.peer = &peer;
    watch.log = log.get();
    e.engine->RegisterCallback("whenever_State", WatchConnect, &watch);
    ASSERT_EQ(e.StartActive(port), 0);
    // Waits at most 1000 × 10 ms, i.e. 10 s, for the callback to have run.
    for (int i = 0; i < 1000 && !watch.accepted.load(); ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(watch.accepted.load());
    EXPECT_TRUE(watch.selectReqWasOut.load());

    const auto selectReq = peer.Read(10000);
    ASSERT_TRUE(selectReq.has_value());
    // The engine chooses the system bytes; they are read back so the Select.rsp below can echo
    // them exactly.
    const uint32_t sb = SystemBytesOf(*selectReq);
    EXPECT_EQ(Hex(*selectReq), "FF FF 00 00 00 01 " + SbHex(sb));
    ASSERT_TRUE(peer.Send(Frame("FF FF 00 00 00 02 " + SbHex(sb))));
    ASSERT_GE(log->WaitContains("state state_Select", 10000), 0);
    const auto timeline = log->Timeline();
    ASSERT_GE(timeline.size(), 2u);
    // Connect must be reported first, and the Select only after the peer's answer.
    EXPECT_EQ(timeline[0], "state state_Connect");
    EXPECT_EQ(timeline[1], "state state_Select");
}

TEST(ScriptedPeer, SelectReqAndFirstMessageInOneSegmentAreNeverRejected)
{
    AnsweringEngine answering;
    RealEngine& e = answering.e;
    const int port = e.StartPassiveOnFreePort();
    ASSERT_GT(port, 0);
    constexpr int kRounds = 1000;
    for (int round = 0; round < kRounds; ++round) {
        ScriptedPeer peer;
        ASSERT_TRUE(peer.Connect(port, 10000)) << round;
        // The Select.req gets an odd value and the data message the next even one, e.g. round 3
        // uses 7 and 8, so no two frames across all rounds share system bytes.
        const uint32_t sb = 2 * static_cast<uint32_t>(round) + 1;
        // One Send call with both frames puts them on the wire together, so the data message
        // arrives right behind the Select.req.
        ASSERT_TRUE(peer.Send({Frame("FF FF 00 00 00 01 " + SbHex(sb)),
                               Frame("00 00 81 0D 00 00 " + SbHex(sb + 1), {0x01, 0x00})}));
        const auto first = peer.Read(10000);
        const auto second = peer.Read(10000);
        ASSERT_TRUE(first && second) << round;
        ASSERT_EQ(Hex(*first), "FF FF 00 00 00 02 " + SbHex(sb)) << round;
        // The S1F14 answer must carry the request's system bytes and the same body bytes.
        ASSERT_EQ(Hex(*second), "00 00 01 0E 00 00 " + SbHex(sb + 1) + " 01 00") << round;
    }
    // Each round: "state_Select" reached the user before the message.
    std::vector<std::string> order;
    for (const auto& entry : e.log->Timeline()) {
        // Cutting each entry to its first four characters keeps only the interleaving of "stat"
        // and "recv" to compare.
        if (entry == "state state_Select" || entry.compare(0, 4, "recv") == 0)
            order.push_back(entry.substr(0, 4));
    }
    // Exactly one Select and one received message per round; a rejected or doubled message changes
    // the count.
    ASSERT_EQ(order.size(), 2u * kRounds);
    for (int i = 0; i < 2 * kRounds; i += 2) {
        EXPECT_EQ(order[i], "stat") << i;
        EXPECT_EQ(order[i + 1], "recv") << i;
    }
}

// A callback that takes long holds up no answer: while "whenever_Receive"
// is held, the peer's control requests are answered at once and its data
// messages are taken or rejected as they arrive; the user then hears
// everything in the order it happened.
TEST(ScriptedPeer, ControlRequestsAreAnsweredWhileACallbackIsHeld)
{
    HeldEngine slow("recv S1F1 ");
    ASSERT_GT(slow.port, 0);
    HeldCallback& held = slow.held;
    ScriptedPeer peer;
    ASSERT_TRUE(peer.ConnectAndSelect(slow.port, 1));
    ASSERT_TRUE(peer.Send(Frame("00 00 01 01 00 00 00 00 00 02")));  // S1F1, held
    ASSERT_TRUE(held.WaitHeld(10000));

    struct Exchange {
        const char* what;
        const char* request;
        const char* answer;
    };
    // Each answer echoes its request's system bytes; the data message sent after the Deselect gets
    // SType 07 back instead of being taken.
    const Exchange exchanges[] = {
        {"Linktest.req", "FF FF 00 00 00 05 00 00 00 03", "FF FF 00 00 00 06 00 00 00 03"},
        {"Deselect.req", "FF FF 00 00 00 03 00 00 00 04", "FF FF 00 00 00 04 00 00 00 04"},
        {"data while not selected", "00 00 01 03 00 00 00 00 00 05",
         "00 00 00 04 00 07 00 00 00 05"},
        {"Select.req", "FF FF 00 00 00 01 00 00 00 06", "FF FF 00 00 00 02 00 00 00 06"},
        {"Linktest.req when selected again", "FF FF 00 00 00 05 00 00 00 07",
         "FF FF 00 00 00 06 00 00 00 07"},
    };
    for (const Exchange& x : exchanges) {
        SCOPED_TRACE(x.what);
        const uint64_t start = platform::TickCount();
        ASSERT_TRUE(peer.Send(Frame(x.request)));
        const auto answer = peer.Read(10000);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(Hex(*answer), x.answer);
        // Each answer must arrive within 1 s while the held callback is still blocked, so control
        // traffic does not wait for it.
        EXPECT_LT(platform::TickCount() - start, 1000u);
        EXPECT_TRUE(held.IsHeld());
    }
    // It follows the Select.req, so it arrives while selected and waits behind the held S1F1.
    ASSERT_TRUE(peer.Send(Frame("00 00 01 05 00 00 00 00 00 08")));  // taken: selected again

    held.LetGo();
    ASSERT_GE(slow.log->WaitContains("recv S1F5", 10000), 0);
    // The S1F3 sent while deselected never reaches the user; the second "state_Select" is the
    // re-select.
    const std::vector<std::string> expect = {
        "state state_Connect", "state state_Select", "recv S1F1 W0 sb=2 dev=0",
        "state state_Select",  "recv S1F5 W0 sb=8 dev=0"};
    EXPECT_EQ(slow.Heard(), expect);
    EXPECT_EQ(held.overlaps.load(), 0);
}

// Answers the engine's Select.req as told, then probes the session with a
// Linktest.req: a Linktest.rsp means selected, a Reject.req not selected.
struct SelectAnswerCase {
    const char* name;
    // Milliseconds the peer waits before answering the Select.req.
    int delayMs;
    // Written as two hex digits into the Select.rsp header.
    int status;
    // The expected outcome of the probe.
    bool selected;
};

void PrintTo(const SelectAnswerCase& c, std::ostream* os)
{
    *os << c.name;
}

class ScriptedPeerSelectAnswer : public ::testing::TestWithParam<SelectAnswerCase> {};

TEST_P(ScriptedPeerSelectAnswer, DecidesTheSession)
{
    const SelectAnswerCase& c = GetParam();
    ScriptedPeer peer;
    const int port = peer.Listen();
    RealEngine e;
    // T3 is 1000 ms here, so the 1600 ms delay of the AfterT3 case answers too late.
    ASSERT_EQ(e.StartActive(port, "1000"), 0);
    ASSERT_TRUE(peer.AcceptSelecting(10000));
    const auto selectReq = peer.Read(10000);
    ASSERT_TRUE(selectReq.has_value());
    const uint32_t sb = SystemBytesOf(*selectReq);
    std::this_thread::sleep_for(std::chrono::milliseconds(c.delayMs));
    // Three chars hold the two hex digits plus the terminator.
    char status[3];
    std::snprintf(status, sizeof(status), "%02X", c.status);
    // The Linktest.req rides right behind the Select.rsp, so it probes the session the answer has
    // just decided.
    ASSERT_TRUE(peer.Send({Frame("FF FF 00 " + std::string(status) + " 00 02 " + SbHex(sb)),
                           Frame("FF FF 00 00 00 05 00 00 77 77")}));
    const auto probe = peer.Read(10000);
    ASSERT_TRUE(probe.has_value());
    EXPECT_EQ(Hex(*probe), c.selected ? "FF FF 00 00 00 06 00 00 77 77"
                                      : "FF FF 05 04 00 07 00 00 77 77");
    // For the unselected cases the wait is 0 ms: it only checks that no "state_Select" has been
    // logged.
    EXPECT_EQ(e.log->WaitContains("state state_Select", c.selected ? 2000 : 0) >= 0, c.selected);
}

// The name generator makes each instance read as its case, e.g.
// Cases/ScriptedPeerSelectAnswer.DecidesTheSession/InTime.
INSTANTIATE_TEST_SUITE_P(Cases, ScriptedPeerSelectAnswer,
                         ::testing::Values(SelectAnswerCase{"InTime", 0, 0, true},
                                           SelectAnswerCase{"Refused", 0, 1, false},
                                           SelectAnswerCase{"AfterT3", 1600, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
