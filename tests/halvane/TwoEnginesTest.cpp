// Two engine objects in one process, over the real transport on loopback.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "tests/halvane/support/AnsweringEngine.h"
#include "tests/halvane/support/ScriptedPeer.h"
#include "tests/halvane/support/TestEngine.h"

namespace {

using namespace std::chrono_literals;

// Sends a W-bit primary and waits for its reply. On success, it copies the reply body, returns the
// engine's block through FreeData, and checks that the reply's function is one higher. On failure,
// replyBody is left untouched. request receives the head after SendSync, so it carries the system
// bytes the engine chose.
int64_t Sync(CHsmsOusideInterface* engine, int stream, int function,
             const std::vector<uint8_t>& body, std::vector<uint8_t>* replyBody,
             HSMS_MSG_HEAD* request = nullptr)
{
    HSMS_MSG_HEAD head;
    head.stream = static_cast<uint8_t>(stream);
    head.function = static_cast<uint8_t>(function);
    head.SetWbit(true);
    HSMS_MSG_HEAD reply;
    void* data = nullptr;
    int len = 0;
    // An empty body may pass a null data() together with length 0.
    const int64_t result = engine->SendSync(&head, body.data(), static_cast<int>(body.size()),
                                            &reply, &data, &len);
    if (result == 0) {
        const auto* bytes = static_cast<uint8_t*>(data);
        replyBody->assign(bytes, bytes + len);
        engine->FreeData(data);
        EXPECT_EQ(reply.function, function + 1);
    }
    if (request != nullptr)
        *request = head;
    return result;
}

TEST(TwoEngines, ActiveAndPassiveSelectAndExchangeMessages)
{
    AnsweringEngine passive;
    AnsweringEngine active;
    // The passive engine picks its own free port; a port of 0 or less means it could not start.
    const int port = passive.e.StartPassiveOnFreePort("5000");
    ASSERT_GT(port, 0);
    ASSERT_EQ(active.e.StartActive(port, "5000"), 0);
    // Both sides must reach state_Select before any message is sent.
    ASSERT_GE(active.e.log->WaitContains("state state_Select", 10000), 0);
    ASSERT_GE(passive.e.log->WaitContains("state state_Select", 10000), 0);

    // Both ways at once, synchronous; then an asynchronous one.
    auto fromActive = std::async(std::launch::async, [&] {
        int failures = 0;
        for (int i = 0; i < 50; ++i) {
            std::vector<uint8_t> reply;
            const std::vector<uint8_t> body = {0x41, static_cast<uint8_t>(i)};
            // The bool adds 1 when the code is nonzero or the echoed body differs, and 0
            // otherwise.
            failures += Sync(active.e.engine, 1, 13, body, &reply) != 0 || reply != body;
        }
        return failures;
    });
    int failures = 0;
    for (int i = 0; i < 50; ++i) {
        std::vector<uint8_t> reply;
        const std::vector<uint8_t> body = {0x42, static_cast<uint8_t>(i)};
        failures += Sync(passive.e.engine, 2, 17, body, &reply) != 0 || reply != body;
    }
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(fromActive.get(), 0);

    HSMS_MSG_HEAD head;
    head.stream = 6;
    head.function = 11;
    head.SetWbit(true);
    // The asynchronous S6F11's reply reaches the user callback and is logged with the system bytes
    // now stored in head.
    ASSERT_EQ(active.e.engine->SendAsync(&head, "\x01", 1), 0);
    EXPECT_GE(active.e.log->WaitContains("recv S6F12 W0 sb=" +
                                             std::to_string(head.GetSystemBytes()) +
                                             " dev=0 | 01",
                                         10000),
              0);
    // Replies to synchronous sends never reached a callback.
    for (const auto& entry : active.e.log->Timeline())
        EXPECT_EQ(entry.find("recv S1F14"), std::string::npos);
    for (const auto& entry : passive.e.log->Timeline())
        EXPECT_EQ(entry.find("recv S2F18"), std::string::npos);
}

// Engine A's Select.req and engine B's first synchronous send both carry
// system bytes 1 and are pending at the same time; each peer answers its own
// engine, B's first. Both transactions complete.
TEST(TwoEngines, BothSendingWithSystemBytesOneBothComplete)
{
    ScriptedPeer peerA;
    const int portA = peerA.Listen();
    RealEngine a;
    ASSERT_EQ(a.StartActive(portA, "10000"), 0);
    ASSERT_TRUE(peerA.AcceptSelecting(10000));
    const auto selectReq = peerA.Read(10000);
    ASSERT_TRUE(selectReq.has_value());
    // Engine A's Select.req uses system bytes 1, and the peer leaves it unanswered for now.
    ASSERT_EQ(Hex(*selectReq), "FF FF 00 00 00 01 00 00 00 01");

    RealEngine b;
    const int portB = b.StartPassiveOnFreePort("10000");
    ASSERT_GT(portB, 0);
    ScriptedPeer peerB;
    ASSERT_TRUE(peerB.Connect(portB, 10000));
    // The peer selects the passive engine B with system bytes 0x99, so B's own counter is still
    // unused.
    ASSERT_TRUE(peerB.Send(Frame("FF FF 00 00 00 01 00 00 00 99")));
    ASSERT_TRUE(peerB.Read(10000).has_value());  // Select.rsp
    auto sync = std::async(std::launch::async, [&] {
        std::vector<uint8_t> reply;
        HSMS_MSG_HEAD request;
        const int64_t code = Sync(b.engine, 1, 1, {}, &reply, &request);
        return std::make_pair(code, request.GetSystemBytes());
    });
    const auto primary = peerB.Read(10000);
    ASSERT_TRUE(primary.has_value());
    // B's first primary, S1F1 with the W-bit set, also carries system bytes 1.
    ASSERT_EQ(Hex(*primary), "00 00 81 01 00 00 00 00 00 01");
    // The S1F2 answer completes B's transaction while A's Select.req with the same system bytes is
    // still pending.
    ASSERT_TRUE(peerB.Send(Frame("00 00 01 02 00 00 00 00 00 01")));
    const auto [code, sb] = sync.get();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(sb, 1u);

    // A's transaction with the same system bytes is still open.
    ASSERT_TRUE(peerA.Send(Frame("FF FF 00 00 00 02 " + SbHex(1))));
    EXPECT_GE(a.log->WaitContains("state state_Select", 10000), 0);
}

}  // namespace
