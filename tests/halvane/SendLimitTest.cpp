// The engine over the real transport against a peer that completes select
// and then stops reading: no send blocks longer than its bound, the
// connection ends and is made again, and nothing is left behind.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>
#include <vector>

#include "halvane/hsmsobject/HalvaneCodes.h"
#include "platform/TickCount.h"
#include "tests/halvane/support/ScriptedPeer.h"
#include "tests/halvane/support/TestEngine.h"

namespace {

using namespace std::chrono_literals;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Freeing the large frame alone takes a while there.
constexpr uint64_t kSlackMs = 2500;
#else
constexpr uint64_t kSlackMs = 1000;
#endif
constexpr uint32_t kLargeBody = 32u * 1024u * 1024u;

size_t OpenDescriptors()
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

bool DescriptorsBackTo(size_t baseline)
{
    for (int i = 0; i < 300; ++i) {
        if (OpenDescriptors() <= baseline)
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// Accepts the engine's connection and answers its Select.req.
bool AcceptAndSelect(ScriptedPeer& peer, FakeWire& log, size_t from)
{
    if (!peer.AcceptAndAnswerSelect(10000))
        return false;
    return log.WaitFor("state state_Select", from, 10000) >= 0;
}

struct Timed {
    int64_t code = -1;
    uint64_t elapsedMs = 0;  // from the call
    uint64_t endMs = 0;      // the tick count at the return
};

// True once the peer holds the first bytes of the frame whose body has that
// length: it reads nothing, so its socket holds them still, behind the
// linktests that came before.
bool FrameHasArrived(int fd, uint32_t bodyLength)
{
    std::vector<uint8_t> held(64 * 1024);
    const ssize_t n = ::recv(fd, held.data(), held.size(), MSG_PEEK | MSG_DONTWAIT);
    for (size_t at = 0; n > 0 && at + 4 <= static_cast<size_t>(n);) {
        const uint32_t length = static_cast<uint32_t>(held[at]) << 24 | held[at + 1] << 16 |
                                held[at + 2] << 8 | held[at + 3];
        if (length == bodyLength + 10)
            return true;
        at += 4 + static_cast<size_t>(length);
    }
    return false;
}

// Waits, as long as copying the frame takes on a slow machine, until it is
// on the wire; returns the tick count then, 0 when it never came.
uint64_t WaitOnTheWire(int fd, uint32_t bodyLength)
{
    for (int i = 0; i < 6000; ++i) {
        if (FrameHasArrived(fd, bodyLength))
            return platform::TickCount();
        std::this_thread::sleep_for(10ms);
    }
    return 0;
}

std::future<Timed> SendInThread(CHsmsOusideInterface* engine, bool sync, size_t bodyLength)
{
    return std::async(std::launch::async, [=] {
        std::vector<uint8_t> body(bodyLength, 0x5A);
        HSMS_MSG_HEAD head;
        head.stream = 6;
        head.function = 11;
        head.SetWbit(sync);
        HSMS_MSG_HEAD reply;
        Timed t;
        const uint64_t start = platform::TickCount();
        t.code = sync ? engine->SendSync(&head, body.data(), static_cast<int>(body.size()), &reply,
                                         nullptr, nullptr)
                      : engine->SendAsync(&head, body.data(), static_cast<int>(body.size()));
        t.endMs = platform::TickCount();
        t.elapsedMs = t.endMs - start;
        return t;
    });
}

// Waits for a send; a send still blocked fails the test, and the peer is
// closed so that the send (and the test) can end.
Timed Finish(std::future<Timed>& send, ScriptedPeer& peer, int limitMs, const char* what)
{
    if (send.wait_for(std::chrono::milliseconds(limitMs)) != std::future_status::ready) {
        ADD_FAILURE() << what << " still blocked after " << limitMs << " ms";
        peer.Close();
    }
    return send.get();
}

struct Case {
    const char* name;
    const char* t3;
    const char* t8;
    // When the synchronous send returns at the latest, counted from when its
    // frame is on the wire: T8 after its last progress, or T3 + 1 s from its
    // call (which came before). Copying the large frame before it is sent
    // is not counted: on a loaded machine under a sanitizer it alone takes
    // seconds.
    int syncLimitMs;
};

TEST(SendLimit, PeerThatStopsReadingCannotHoldASender)
{
    const Case cases[] = {
        // A peer that stops reading may still take a few bytes at first.
        {"T8 before T3 + 1 s", "20000", "1000", 3000},
        {"T3 + 1 s before T8", "1000", "10000", 2000},
    };
    const size_t baseline = OpenDescriptors();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPeer peer;
        peer.SetReceiveBuffer(4096);
        const int port = peer.Listen();
        ASSERT_GT(port, 0);
        RealEngine e(LinktestTiming{100, 300});
        e.engine->SetParam("T8", c.t8);
        ASSERT_EQ(e.StartActive(port, c.t3), 0);
        ASSERT_TRUE(AcceptAndSelect(peer, *e.log, 0));

        // The peer reads no more. A large synchronous send fills the socket;
        // an asynchronous send and the linktest queue behind it.
        auto sync = SendInThread(e.engine, true, kLargeBody);
        // Only once the large frame is under way.
        const uint64_t onTheWire = WaitOnTheWire(peer.Fd(), kLargeBody);
        ASSERT_NE(onTheWire, 0u) << "the large frame never reached the peer";
        auto async = SendInThread(e.engine, false, 2);
        const Timed s = Finish(sync, peer, c.syncLimitMs + 5000, "synchronous send");
        const Timed a = Finish(async, peer, c.syncLimitMs + 5000, "asynchronous send");
        EXPECT_EQ(s.code, 27012);
        EXPECT_LE(s.endMs - onTheWire, static_cast<uint64_t>(c.syncLimitMs) + kSlackMs);
        EXPECT_NE(a.code, 0);
        EXPECT_LE(a.elapsedMs, static_cast<uint64_t>(c.syncLimitMs) + kSlackMs);

        // The connection ended as a broken one does, and is made again;
        // the linktest thread was not stuck either: it tests the new one.
        const size_t from = e.log->Timeline().size();
        ASSERT_GE(e.log->WaitContains("state state_Disconnect", 5000), 0);
        peer.Close();
        ASSERT_TRUE(AcceptAndSelect(peer, *e.log, from));
        bool linktest = false;
        for (int i = 0; i < 10 && !linktest; ++i) {
            const auto frame = peer.Read(1000);
            linktest = frame.has_value() && (*frame)[5] == STYPE_LINKTEST_REQ;
        }
        EXPECT_TRUE(linktest);

        const uint64_t start = platform::TickCount();
        e.Release();
        EXPECT_LT(platform::TickCount() - start, 3000u);
    }
    EXPECT_TRUE(DescriptorsBackTo(baseline));
}

}  // namespace
