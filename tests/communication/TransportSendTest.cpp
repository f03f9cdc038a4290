/*
 * Exercises Send on the transport in three situations: with no session, with a peer that resets
 * the connection, and under load from several threads. The load tests check that frames arrive
 * whole and in each sender's order, that Close or Release frees senders blocked on a peer that
 * does not read, and that those senders get COMM_ERR_SEND. Peers are raw sockets. StartWithPeer
 * gives a passive transport one served peer. SenderFrame builds frames whose header bytes identify
 * their sender and sequence number.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <atomic>
#include <future>
#include <map>

#include "TransportTestSupport.h"

using namespace commtest;

namespace {

class TransportSendTest : public TransportTest {
protected:
    int64_t SendBytes(const Bytes& frame)
    {
        // The size is narrowed to int, the type Send takes.
        return m_transport->Send(frame.data(), static_cast<int>(frame.size()));
    }

    // A passive transport with one served raw peer.
    int StartWithPeer(int receiveBuffer = 0)
    {
        const uint16_t port = FreePort();
        const START_PARAM param = MakeParam(true, port);
        EXPECT_EQ(m_transport->Start(&param), COMM_OK);
        // A nonzero receiveBuffer sets the peer's receive buffer; 0 leaves the default.
        const int peer = Track(ConnectLoopback(port, kWaitMs, receiveBuffer));
        EXPECT_GE(peer, 0);
        EXPECT_TRUE(m_events.WaitForState(COMM_STATE_CONNECT));
        return peer;
    }
};

// Frames that say who sent them: header byte 0 = sender, bytes 1-4 = number.
Bytes SenderFrame(int sender, uint32_t number)
{
    // The number is stored big-endian in bytes 1 to 4, and the last five header bytes are zero.
    Bytes frame = {static_cast<uint8_t>(sender), static_cast<uint8_t>(number >> 24),
                   static_cast<uint8_t>(number >> 16), static_cast<uint8_t>(number >> 8),
                   static_cast<uint8_t>(number), 0, 0, 0, 0, 0};
    // The body length is below 150000 because of the modulo. For sender 1 and number 2 the length
    // is (15838 + 104729) % 150000 = 120567, and the fill byte is 3.
    const Bytes body = MakeBody((number * 7919 + sender * 104729) % 150000, static_cast<uint8_t>(sender + number));
    frame.insert(frame.end(), body.begin(), body.end());
    return frame;
}

}  // namespace

TEST_F(TransportSendTest, SendsWithoutASessionGive27012)
{
    const Bytes frame = MakeHeader(1);
    // Three cases fail the same way: before Start, after an active Start whose connect has no
    // listener, and after Close.
    EXPECT_EQ(SendBytes(frame), COMM_ERR_SEND) << "before Start nothing was sent";

    uint16_t port = 0;
    int listener = Track(ListenLoopback(1, &port));
    Close(listener);  // nobody listens there now
    const START_PARAM param = MakeParam(false, port);
    ASSERT_EQ(m_transport->Start(&param), COMM_OK);
    EXPECT_EQ(SendBytes(frame), COMM_ERR_SEND) << "started, not connected";
    m_transport->Close();
    EXPECT_EQ(SendBytes(frame), COMM_ERR_SEND) << "after Close";
}

TEST_F(TransportSendTest, SendAfterThePeerResetAndStoppedListeningGives27012)
{
    uint16_t port = 0;
    int listener = Track(ListenLoopback(1, &port));
    const START_PARAM param = MakeParam(false, port);
    ASSERT_EQ(m_transport->Start(&param), COMM_OK);
    int peer = Track(AcceptWithin(listener));
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(m_events.WaitForState(COMM_STATE_CONNECT));
    Close(listener);

    // Reset the connection; sends racing with it must fail quietly, without
    // a SIGPIPE taking the process down.
    const linger abort{1, 0};
    // A linger of zero seconds makes close reset the connection instead of closing it in order.
    ASSERT_EQ(::setsockopt(peer, SOL_SOCKET, SO_LINGER, &abort, sizeof abort), 0);
    Close(peer);
    const Bytes frame = MakeWireFrame(MakeHeader(3), MakeBody(2000, 3));
    // Sends until the first failure, with at most 200 attempts. Individual results are not
    // checked, because of the race with the reset.
    for (int i = 0; i < 200 && SendBytes(frame) == COMM_OK; ++i) {
    }
    ASSERT_TRUE(m_events.WaitForState(COMM_STATE_DISCONNECT));
    // Once Disconnect is raised, every send fails.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(SendBytes(frame), COMM_ERR_SEND);
}

TEST_F(TransportSendTest, ConcurrentSendersEachFrameArrivesWhole)
{
    // A small peer buffer makes senders block mid-frame, where another
    // sender could otherwise cut in.
    const int peer = StartWithPeer(4096);
    constexpr int kSenders = 8;
    constexpr uint32_t kFrames = 40;

    // Only the reader thread writes received, and it is read only after join.
    std::vector<std::optional<Bytes>> received;
    std::thread reader([&] {
        for (int i = 0; i < kSenders * static_cast<int>(kFrames); ++i) {
            received.push_back(ReadWireFrame(peer));
            // Stops at the first failed read, so join cannot wait on a peer that sends nothing
            // more.
            if (!received.back())
                return;
        }
    });
    std::atomic<int> failures{0};
    std::vector<std::thread> senders;
    for (int s = 0; s < kSenders; ++s) {
        senders.emplace_back([&, s] {
            for (uint32_t n = 0; n < kFrames; ++n)
                failures += SendBytes(SenderFrame(s, n)) == COMM_OK ? 0 : 1;
        });
    }
    for (std::thread& t : senders)
        t.join();
    reader.join();
    EXPECT_EQ(failures.load(), 0);

    ASSERT_EQ(received.size(), static_cast<size_t>(kSenders * kFrames));
    // A missing sender starts at 0, the first number each sender uses.
    std::map<int, uint32_t> next;
    for (const std::optional<Bytes>& frame : received) {
        ASSERT_TRUE(frame.has_value());
        ASSERT_GE(frame->size(), 10u);
        const int sender = (*frame)[0];
        const uint32_t number = (uint32_t{(*frame)[1]} << 24) | (uint32_t{(*frame)[2]} << 16) |
                                (uint32_t{(*frame)[3]} << 8) | (*frame)[4];
        // The sender byte must name one of the eight threads.
        ASSERT_LT(sender, kSenders);
        EXPECT_EQ(number, next[sender]) << "each sender's frames arrive in its order";
        next[sender] = number + 1;
        // A frame interleaved with another sender's bytes would differ from the frame rebuilt
        // here.
        EXPECT_TRUE(*frame == SenderFrame(sender, number)) << "frame " << sender << "/" << number;
    }
}

TEST_F(TransportSendTest, CloseReleasesSendersBlockedOnAPeerThatDoesNotRead)
{
    StartWithPeer();  // the peer never reads
    constexpr int kSenders = 4;
    // 256 KiB per send fills the socket buffers quickly, because the peer never reads.
    const Bytes big = Bytes(256 * 1024, 0x5A);
    std::atomic<int> blocked{0};
    std::vector<std::future<int64_t>> results;
    for (int s = 0; s < kSenders; ++s) {
        results.push_back(std::async(std::launch::async, [&] {
            // Counts senders that have begun, not senders that are blocked; the sleep below covers
            // the rest.
            ++blocked;
            int64_t result = COMM_OK;
            for (int i = 0; i < 1000 && result == COMM_OK; ++i)
                result = SendBytes(big);
            return result;
        }));
    }
    // Every sender has begun (on a loaded machine that alone takes a while);
    // a moment later the buffers are full and they block.
    ASSERT_TRUE(Eventually([&] { return blocked.load() == kSenders; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(kShortMs));

    // Close itself must return within 2000 ms even with four senders blocked.
    EXPECT_LT(RunTimed([&] { m_transport->Close(); }), 2000);
    for (std::future<int64_t>& result : results) {
        ASSERT_EQ(result.wait_for(std::chrono::seconds(2)), std::future_status::ready)
            << "a sender is still blocked after Close";
        // Each sender's last result is COMM_ERR_SEND.
        EXPECT_EQ(result.get(), COMM_ERR_SEND);
    }
}

TEST_F(TransportSendTest, SendAndCloseRaceSafely)
{
    for (int round = 0; round < 10; ++round) {
        int peer = StartWithPeer();
        std::atomic<bool> stop{false};
        std::vector<std::thread> senders;
        for (int s = 0; s < 3; ++s) {
            senders.emplace_back([&, s] {
                while (!stop) {
                    const int64_t result = SendBytes(SenderFrame(s, 1));
                    // Whether a send lands before or after Close, it either succeeds or returns
                    // COMM_ERR_SEND, nothing else.
                    EXPECT_TRUE(result == COMM_OK || result == COMM_ERR_SEND) << result;
                }
            });
        }
        // Waits on its own thread for the peer to see the close. It is started before Close.
        std::thread drain([&] { WaitPeerClosed(peer); });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        m_transport->Close();
        drain.join();
        // Senders keep calling Send until after the peer has seen the close, so calls overlap
        // Close.
        stop = true;
        for (std::thread& t : senders)
            t.join();
        Close(peer);
    }
}

TEST_F(TransportSendTest, ReleaseWaitsForSendersStillInsideSend)
{
    StartWithPeer();  // the peer never reads
    constexpr int kSenders = 8;
    const Bytes big = Bytes(256 * 1024, 0x33);
    CCommunicationExport* transport = m_transport.get();
    std::atomic<int> inside{0};
    std::vector<std::future<int64_t>> results;
    for (int s = 0; s < kSenders; ++s) {
        results.push_back(std::async(std::launch::async, [&] {
            ++inside;
            int64_t result = COMM_OK;
            // Once blocked, the last call is still inside Send when Release begins.
            for (int i = 0; i < 1000 && result == COMM_OK; ++i)
                result = transport->Send(big.data(), static_cast<int>(big.size()));
            return result;
        }));
    }
    ASSERT_TRUE(Eventually([&] { return inside.load() == kSenders; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(kShortMs));
    // Ownership is given up so that TearDown's reset finds nothing, and Release below is the only
    // release.
    m_transport.release();
    // Release must return within 2000 ms even with senders blocked inside Send on the same object.
    EXPECT_LT(RunTimed([&] { transport->Release(); }), 2000);
    for (std::future<int64_t>& result : results) {
        ASSERT_EQ(result.wait_for(std::chrono::seconds(2)), std::future_status::ready);
        // Each sender, freed by Release, returns COMM_ERR_SEND.
        EXPECT_EQ(result.get(), COMM_ERR_SEND);
    }
}
