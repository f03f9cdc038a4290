// Start, Release and argument checks of the engine object.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "halvane/hsmsobject/HalvaneCodes.h"
#include "platform/TickCount.h"
#include "tests/halvane/support/TestEngine.h"

namespace {

using namespace std::chrono_literals;

// Release must not wait on threads that were never started. It returns well within 2 seconds and
// still releases the transport's wire.
TEST(Lifecycle, ReleaseOfANeverStartedEngine)
{
    auto wire = std::make_shared<FakeWire>();
    // The test keeps its own shared_ptr to the FakeWire behind the FakeTransport, so it can
    // inspect the wire after Release.
    CHalvaneExport* engine = new CHsmsOusideInterface(new FakeTransport(wire), {});
    const uint64_t start = platform::TickCount();
    engine->Release();
    EXPECT_LT(platform::TickCount() - start, 2000u);
    EXPECT_TRUE(wire->IsReleased());

    // Over the real transport library, when the program's folder has it.
    CHalvaneExport* bound = new CHsmsOusideInterface();
    // Only has to return; nothing is checked about this engine.
    bound->Release();
}

// TestEngine starts the engine when it is constructed. Each further Start is refused with
// HSMS_ERR_ALREADY_STARTED.
TEST(Lifecycle, StartTwiceAndStartRecord)
{
    TestEngine t;
    ASSERT_EQ(t.startResult, 0);
    EXPECT_EQ(t.engine->Start(), HSMS_ERR_ALREADY_STARTED);
    EXPECT_EQ(t.engine->Start(), HSMS_ERR_ALREADY_STARTED);
    // START_PARAM is read as raw bytes. Byte 0 is 1 for the default passive mode, and bytes 1-4
    // are the address, zero for the empty default. Bytes 20-23 are the port, little-endian: 5555 =
    // 0x15B3 gives B3 15 00 00.
    const START_PARAM param = t.wire->StartParam();
    const auto* bytes = reinterpret_cast<const uint8_t*>(&param);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(Hex(bytes + 1, 4), "00 00 00 00");
    EXPECT_EQ(Hex(bytes + 20, 4), "B3 15 00 00");
}

TEST(Lifecycle, FailedStartLeavesTheEngineIdle)
{
    auto wire = std::make_shared<FakeWire>();
    auto* engine = new CHsmsOusideInterface(new FakeTransport(wire), {});
    engine->SetParam("Port", "0");
    // Port 0 is refused as HSMS_ERR_BAD_PORT. The engine stays idle, so a later Start is not
    // answered with HSMS_ERR_ALREADY_STARTED.
    EXPECT_EQ(engine->Start(), HSMS_ERR_BAD_PORT);
    engine->SetParam("Port", "7001");
    engine->SetParam("PassiveMode", "0");
    engine->SetParam("TcpAddress", "192.168.1.20");
    wire->SetStartResult(27020);
    // The wire's own start result is passed back unchanged, and after it the engine is still idle,
    // since the next Start succeeds.
    EXPECT_EQ(engine->Start(), 27020);
    wire->SetStartResult(0);
    EXPECT_EQ(engine->Start(), 0);
    const START_PARAM param = wire->StartParam();
    const auto* bytes = reinterpret_cast<const uint8_t*>(&param);
    EXPECT_EQ(Hex(bytes, 5), "00 C0 A8 01 14");
    EXPECT_EQ(Hex(bytes + 20, 4), "59 1B 00 00");
    engine->Release();
}

// With a null transport, every entry point returns HSMS_ERR_NO_COMM, Start included, and SendSync
// leaves the caller's data pointer null.
TEST(Lifecycle, WithoutTransportEveryOperationSaysSo)
{
    auto* engine = new CHsmsOusideInterface(nullptr, {});
    EXPECT_EQ(engine->Start(), HSMS_ERR_NO_COMM);
    EXPECT_EQ(engine->Start(), HSMS_ERR_NO_COMM);  // still idle
    HSMS_MSG_HEAD head;
    head.stream = 1;
    head.function = 1;
    EXPECT_EQ(engine->SendAsync(&head, nullptr, 0), HSMS_ERR_NO_COMM);
    EXPECT_EQ(engine->SendReply(head, "ab", 2), HSMS_ERR_NO_COMM);
    HSMS_MSG_HEAD reply;
    void* data = nullptr;
    int len = 0;
    EXPECT_EQ(engine->SendSync(&head, nullptr, 0, &reply, &data, &len), HSMS_ERR_NO_COMM);
    EXPECT_EQ(data, nullptr);
    engine->Release();
}

// The peer selects first, so the engine is in a state where valid sends go out, as the final two
// calls show. Only the argument checks can then refuse.
TEST(Lifecycle, InvalidSendArgumentsAreRefused)
{
    TestEngine t;
    t.wire->State("state_Connect");
    ASSERT_TRUE(t.SelectByPeer());
    const int sentBefore = t.wire->SendCount();
    // Only one byte exists behind big, yet lengths of 64 MiB + 1 are passed with it, so the size
    // limit has to be checked before the data is read.
    static char big[1];
    HSMS_MSG_HEAD head;
    head.stream = 1;
    head.function = 1;
    HSMS_MSG_HEAD reply;
    void* data = nullptr;
    int len = 0;
    struct Case {
        const char* name;
        int64_t result;
        // Cases that name no expected result expect HSMS_ERR_NULL_PARAM.
        int64_t expected = HSMS_ERR_NULL_PARAM;
    };
    // The calls run while the array is initialised, in listed order. 64 * 1024 * 1024 + 1 =
    // 67108865 bytes is more than the engine accepts.
    const Case cases[] = {
        {"async null record", t.engine->SendAsync(nullptr, "a", 1)},
        {"async negative length", t.engine->SendAsync(&head, "a", -1)},
        {"async null data", t.engine->SendAsync(&head, nullptr, 5)},
        {"async over 64 MiB", t.engine->SendAsync(&head, big, 64 * 1024 * 1024 + 1),
         HSMS_ERR_BODY_TOO_LARGE},
        {"sync over 64 MiB",
         t.engine->SendSync(&head, big, 64 * 1024 * 1024 + 1, &reply, &data, &len),
         HSMS_ERR_BODY_TOO_LARGE},
        {"sync null record", t.engine->SendSync(nullptr, nullptr, 0, &reply, &data, &len)},
        {"sync null reply record", t.engine->SendSync(&head, nullptr, 0, nullptr, &data, &len)},
        {"sync negative length", t.engine->SendSync(&head, "a", -2, &reply, &data, &len)},
        {"reply negative length", t.engine->SendReply(head, "a", -1)},
        {"reply null data", t.engine->SendReply(head, nullptr, 1)},
        {"reply over 64 MiB", t.engine->SendReply(head, big, 64 * 1024 * 1024 + 1),
         HSMS_ERR_BODY_TOO_LARGE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.name;
    // An unchanged send count shows that no refused call reached the wire.
    EXPECT_EQ(t.wire->SendCount(), sentBefore);
    EXPECT_EQ(head.GetSystemBytes(), 0u);  // no system bytes drawn
    EXPECT_EQ(data, nullptr);

    // The limits themselves are fine.
    EXPECT_EQ(t.engine->SendAsync(&head, nullptr, 0), 0);
    EXPECT_EQ(t.engine->SendReply(head, nullptr, 0), 0);
}

// Counts callback entries and exits separately, so the test can tell a callback still running from
// one that has finished.
struct SleepyUser {
    std::atomic<int> calls{0};
    std::atomic<int> finished{0};
};

// Matches the engine's callback signature. Events other than whenever_Receive return at once, and
// each received message sleeps 300 ms to keep a callback running when Release is called.
extern "C" int SleepOnReceive(const char* name, const void*, int, const void*, int, void* user)
{
    auto* u = static_cast<SleepyUser*>(user);
    if (std::strcmp(name, "whenever_Receive") != 0)
        return 0;
    u->calls.fetch_add(1);
    std::this_thread::sleep_for(300ms);
    u->finished.fetch_add(1);
    return 0;
}

// Five data frames are queued behind the first, so that Release finds work still waiting. The
// polling loop gives the first callback up to 2.5 seconds to begin.
TEST(Lifecycle, ReleaseWaitsForASleepingCallbackAndNoneFollows)
{
    SleepyUser user;
    auto wire = std::make_shared<FakeWire>();
    auto* engine = new CHsmsOusideInterface(new FakeTransport(wire), {});
    engine->RegisterCallback("whenever_Receive", SleepOnReceive, &user);
    ASSERT_EQ(engine->Start(), 0);
    wire->State("state_Connect");
    wire->Receive(ControlHeader(STYPE_SELECT_REQ, 1));
    for (uint32_t sb = 10; sb < 15; ++sb)
        wire->Receive(DataHeader(1, 1, false, sb));
    for (int i = 0; i < 500 && user.calls.load() == 0; ++i)
        std::this_thread::sleep_for(5ms);
    ASSERT_EQ(user.calls.load(), 1);

    // Release is expected to wait for the running callback to finish, and to drop what is still
    // queued rather than dispatch it.
    engine->Release();
    const int calls = user.calls.load();
    EXPECT_EQ(user.finished.load(), calls);  // the sleeping one ended first
    EXPECT_LT(calls, 5);                     // queued frames were not dispatched
    // The extra 400 ms is longer than one callback's sleep, so a frame dispatched after Release
    // would have raised the count.
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(user.calls.load(), calls);
}

// Shared between the test and the callback. The engine pointer lets the callback send through the
// same engine that called it.
struct Sender {
    CHsmsOusideInterface* engine = nullptr;
    std::atomic<bool> looping{false};
    std::atomic<long> sends{0};
    std::atomic<int64_t> lastResult{0};
};

// Sends from inside the callback until the engine refuses.
extern "C" int SendUntilRefused(const char* name, const void*, int, const void*, int, void* user)
{
    auto* s = static_cast<Sender*>(user);
    if (std::strcmp(name, "whenever_Receive") != 0)
        return 0;
    s->looping.store(true);
    // The 50 million bound only caps the loop; the test expects it to end much earlier through a
    // refused send.
    for (long i = 0; i < 50'000'000; ++i) {
        HSMS_MSG_HEAD head;
        head.stream = 6;
        head.function = 11;
        head.SetWbit(true);
        // Each send is a W-bit S6F11 with a two-byte body. The first nonzero result is kept and
        // ends the loop.
        const int64_t result = s->engine->SendAsync(&head, "\x01\x02", 2);
        s->sends.fetch_add(1);
        if (result != 0) {
            s->lastResult.store(result);
            break;
        }
    }
    return 0;
}

// LinktestTiming{1, 2} makes linktests due every few milliseconds, so the linktest thread keeps
// working while the callback sends.
TEST(Lifecycle, ReleaseDuringASendLoopWithLinktestDue)
{
    Sender sender;
    auto wire = std::make_shared<FakeWire>();
    sender.engine = new CHsmsOusideInterface(new FakeTransport(wire), LinktestTiming{1, 2});
    sender.engine->RegisterCallback("whenever_Receive", SendUntilRefused, &sender);
    ASSERT_EQ(sender.engine->Start(), 0);
    wire->State("state_Connect");
    wire->Receive(ControlHeader(STYPE_SELECT_REQ, 1));
    wire->Receive(DataHeader(1, 1, false, 2));
    for (int i = 0; i < 500 && !sender.looping.load(); ++i)
        std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(sender.looping.load());
    // Linktests are due and sent meanwhile (on a loaded machine the first
    // takes a while).
    EXPECT_GE(wire->WaitContains("sent FF FF 00 00 00 05", 10000), 0);

    // Release can only finish waiting for the callback once a send is refused, and that refusal
    // must be HSMS_ERR_NO_COMM.
    sender.engine->Release();
    EXPECT_EQ(sender.lastResult.load(), HSMS_ERR_NO_COMM);
    EXPECT_GT(sender.sends.load(), 0);
}

}  // namespace
