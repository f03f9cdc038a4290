// A peer that floods 1 MiB frames against a slow receive callback: the
// engine stops reading at its high-water mark, so memory stays bounded, and
// every frame is still delivered once, in order.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <cerrno>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "halvane/hsmsobject/CMessageQueue.h"
#include "platform/TickCount.h"
#include "tests/halvane/support/ScriptedPeer.h"
#include "tests/halvane/support/TestEngine.h"
#include "tests/support/ResidentBytes.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers keep freed memory for a while: resident memory says nothing.
constexpr bool kMeasureMemory = false;
#else
constexpr bool kMeasureMemory = true;
#endif

namespace {

using namespace std::chrono_literals;

constexpr uint32_t kFrames = 150;
constexpr size_t kFrameBody = 1024 * 1024;
// Beyond the high-water mark: the frame being read, the one being handled,
// the peer's own frame and what the allocator keeps.
constexpr long kMarginBytes = 48L * 1024 * 1024;

struct Receiver {
    std::chrono::milliseconds delay{15};
    std::mutex lock;
    std::vector<uint32_t> sequence;
    std::atomic<bool> selected{false};
};

bool IsSelectState(const void* name, int length)
{
    return length == 12 && std::memcmp(name, "state_Select", 12) == 0;
}

extern "C" int SlowReceive(const char* name, const void*, int, const void* p2, int l2, void* user)
{
    auto* r = static_cast<Receiver*>(user);
    if (std::strcmp(name, "whenever_State") == 0) {
        if (IsSelectState(p2, l2))
            r->selected.store(true);
        return 0;
    }
    if (l2 < 4)
        return 0;
    uint32_t n = 0;
    std::memcpy(&n, p2, 4);
    std::this_thread::sleep_for(r->delay);
    std::lock_guard<std::mutex> guard(r->lock);
    r->sequence.push_back(n);
    return 0;
}

bool WriteAll(int fd, const std::vector<uint8_t>& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0 && errno != EINTR)
            return false;
        if (n > 0)
            done += static_cast<size_t>(n);
    }
    return true;
}

// Starts a flood of kFrames frames straight to the socket (the peer would
// record every frame) on a thread of its own.
std::thread Flood(ScriptedPeer& peer)
{
    return std::thread([&peer] {
        std::vector<uint8_t> frame = Frame("00 00 06 0B 00 00 00 00 00 00");
        frame.resize(frame.size() + kFrameBody, 0x33);
        const auto length = static_cast<uint32_t>(frame.size());
        frame.insert(frame.begin(), {static_cast<uint8_t>(length >> 24),
                                     static_cast<uint8_t>(length >> 16),
                                     static_cast<uint8_t>(length >> 8),
                                     static_cast<uint8_t>(length)});
        for (uint32_t n = 0; n < kFrames; ++n) {
            frame[13] = static_cast<uint8_t>(n);
            std::memcpy(frame.data() + 14, &n, 4);
            if (!WriteAll(peer.Fd(), frame))
                break;
        }
    });
}

bool Select(ScriptedPeer& peer, const std::atomic<bool>& selected)
{
    if (!peer.AcceptAndAnswerSelect(10000))
        return false;
    for (int i = 0; i < 1000 && !selected.load(); ++i)
        std::this_thread::sleep_for(10ms);
    return selected.load();
}

// The receive thread waits at the high-water mark; the release must not.
TEST(ReceiveBound, ReleaseWhileTheReaderWaitsForRoom)
{
    ScriptedPeer peer;
    const int port = peer.Listen();
    ASSERT_GT(port, 0);
    Receiver receiver;
    receiver.delay = 200ms;
    RealEngine e(false);
    e.engine->RegisterCallback("whenever_Receive", SlowReceive, &receiver);
    e.engine->RegisterCallback("whenever_State", SlowReceive, &receiver);
    ASSERT_EQ(e.StartActive(port), 0);
    ASSERT_TRUE(Select(peer, receiver.selected));
    std::thread flood = Flood(peer);
    std::this_thread::sleep_for(1s);  // the queue is at its mark long before

    const uint64_t start = platform::TickCount();
    e.Release();
    EXPECT_LT(platform::TickCount() - start, 2000u);
    flood.join();  // the engine's end of the connection is closed: the writes fail
}

TEST(ReceiveBound, FloodAgainstASlowCallbackStaysBoundedAndInOrder)
{
    ScriptedPeer peer;
    const int port = peer.Listen();
    ASSERT_GT(port, 0);
    Receiver receiver;
    RealEngine e(false);
    e.engine->RegisterCallback("whenever_Receive", SlowReceive, &receiver);
    e.engine->RegisterCallback("whenever_State", SlowReceive, &receiver);
    ASSERT_EQ(e.StartActive(port), 0);
    ASSERT_TRUE(Select(peer, receiver.selected));

    const long baseline = ResidentBytes();
    std::atomic<long> peak{baseline};
    std::atomic<bool> done{false};
    std::thread sampler([&] {
        while (!done.load()) {
            const long now = ResidentBytes();
            if (now > peak.load())
                peak.store(now);
            std::this_thread::sleep_for(5ms);
        }
    });
    std::thread flood = Flood(peer);
    flood.join();
    for (int i = 0; i < 3000; ++i) {
        {
            std::lock_guard<std::mutex> guard(receiver.lock);
            if (receiver.sequence.size() >= kFrames)
                break;
        }
        std::this_thread::sleep_for(10ms);
    }
    done.store(true);
    sampler.join();

    std::vector<uint32_t> expected(kFrames);
    for (uint32_t n = 0; n < kFrames; ++n)
        expected[n] = n;
    {
        std::lock_guard<std::mutex> guard(receiver.lock);
        EXPECT_EQ(receiver.sequence, expected);
    }
    if (kMeasureMemory) {
        const long limit = static_cast<long>(CMessageQueue::kHighWaterBytes) + kMarginBytes;
        EXPECT_LT(peak.load() - baseline, limit)
            << "resident memory grew by " << (peak.load() - baseline) / (1024 * 1024) << " MiB";
    }
    e.Release();
}

}  // namespace

namespace {

// The first received message makes a synchronous send from the dispatcher.
struct AskingReceiver {
    CHsmsOusideInterface* engine = nullptr;
    std::atomic<int> received{0};
    std::atomic<int64_t> syncCode{-1};
    std::atomic<bool> selected{false};
};

extern "C" int AskOnFirst(const char* name, const void*, int, const void* p2, int l2, void* user)
{
    auto* r = static_cast<AskingReceiver*>(user);
    if (std::strcmp(name, "whenever_State") == 0) {
        if (IsSelectState(p2, l2))
            r->selected.store(true);
        return 0;
    }
    if (r->received.fetch_add(1) == 0) {
        HSMS_MSG_HEAD head;
        head.stream = 1;
        head.function = 1;
        head.SetWbit(true);
        HSMS_MSG_HEAD reply;
        r->syncCode.store(r->engine->SendSync(&head, nullptr, 0, &reply, nullptr, nullptr));
    }
    return 0;
}

// While the dispatcher waits for a reply, the reader reads on past the
// high-water mark: only it can bring the reply.
TEST(ReceiveBound, SyncSendFromTheDispatcherGetsItsReplyPastTheMark)
{
    constexpr uint32_t kSmallFrames = 3000;  // well above the mark by frames
    ScriptedPeer peer;
    const int port = peer.Listen();
    ASSERT_GT(port, 0);
    AskingReceiver receiver;
    RealEngine e(false);
    receiver.engine = e.engine;
    e.engine->RegisterCallback("whenever_Receive", AskOnFirst, &receiver);
    e.engine->RegisterCallback("whenever_State", AskOnFirst, &receiver);
    ASSERT_EQ(e.StartActive(port, "5000"), 0);
    ASSERT_TRUE(Select(peer, receiver.selected));

    std::vector<uint8_t> frames;
    for (uint32_t n = 0; n < kSmallFrames; ++n) {
        const std::vector<uint8_t> frame = {0, 0, 0, 12, 0, 0, 6, 11, 0, 0, 0, 0,
                                            static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n),
                                            0x21, 0x00};
        frames.insert(frames.end(), frame.begin(), frame.end());
    }
    ASSERT_TRUE(WriteAll(peer.Fd(), frames));
    const auto request = peer.Read(5000);
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ((*request)[3], 1);  // S1F1
    const uint64_t start = platform::TickCount();
    ASSERT_TRUE(peer.Send(Frame("00 00 01 02 00 00 " + SbHex(SystemBytesOf(*request)))));
    for (int i = 0; i < 1000 && receiver.received.load() < static_cast<int>(kSmallFrames); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(receiver.syncCode.load(), 0);
    EXPECT_LT(platform::TickCount() - start, 3000u);
    EXPECT_EQ(receiver.received.load(), static_cast<int>(kSmallFrames));
    e.Release();
}

}  // namespace
