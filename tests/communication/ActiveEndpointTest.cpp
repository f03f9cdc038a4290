/*
 * Drives a transport started in the active, connecting role against loopback listeners, using the
 * `TransportTest` fixture. The fixture supplies `m_transport`, the event recorder `m_events` that
 * stores state changes as text, and helpers for sockets and timing. The tests cover a connect with
 * frames in both directions and a reconnect about a second after the peer closes. They also check
 * that no state is reported while no peer answers, that `Close` ends a connect still in progress,
 * and that 50 start and stop cycles work against a passive transport.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>

#include <netinet/in.h>

#include "TransportTestSupport.h"

using namespace commtest;

namespace {

class ActiveEndpointTest : public TransportTest {
protected:
    int64_t StartActive(uint16_t port)
    {
        // false asks for the active role; the passive peer below passes true.
        const START_PARAM param = MakeParam(false, port);
        return m_transport->Start(&param);
    }

    // Fills the accept queue of a listener that never accepts, so that a
    // further connect stays in progress. False when the queue would not fill.
    bool FillAcceptQueue(uint16_t port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        // Up to 16 non-blocking connects. A connect that finishes at once is skipped. One still
        // pending after `kShortMs` of polling for writability means the queue is full. Every
        // socket stays open, so the queue stays full.
        for (int i = 0; i < 16; ++i) {
            const int fd = Track(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
                continue;
            pollfd entry{fd, POLLOUT, 0};
            if (::poll(&entry, 1, kShortMs) == 0)
                return true;  // this one hangs: the queue is full
        }
        return false;
    }
};

}  // namespace

TEST_F(ActiveEndpointTest, ConnectsExchangesFramesAndReconnectsAboutASecondLater)
{
    uint16_t port = 0;
    const int listener = Track(ListenLoopback(4, &port));
    ASSERT_EQ(StartActive(port), COMM_OK);
    int first = Track(AcceptWithin(listener));
    ASSERT_GE(first, 0);
    ASSERT_TRUE(m_events.WaitForState(COMM_STATE_CONNECT));

    // A raw wire frame with a 1000-byte body, written by the peer and checked as the body the
    // transport delivered.
    const Bytes wire = MakeWireFrame(MakeHeader(1), MakeBody(1000, 1));
    ASSERT_TRUE(WriteAll(first, wire.data(), wire.size()));
    ASSERT_TRUE(m_events.WaitForFrames(1));
    EXPECT_EQ(m_events.Frames()[0].body, MakeBody(1000, 1));
    const Bytes frame = MakeHeader(2);
    ASSERT_EQ(m_transport->Send(frame.data(), static_cast<int>(frame.size())), COMM_OK);
    EXPECT_EQ(ReadWireFrame(first), frame);

    // The reconnect must come between 900 and 3000 ms after the close.
    const Clock::time_point closed = Clock::now();
    Close(first);
    ASSERT_TRUE(m_events.WaitForState(COMM_STATE_DISCONNECT));
    const int second = Track(AcceptWithin(listener));
    ASSERT_GE(second, 0);
    const int64_t gap = ElapsedMs(closed);
    EXPECT_GE(gap, 900);
    EXPECT_LE(gap, 3000);
    // Waits for the second Connect event. The whole sequence must be exactly these three states.
    ASSERT_TRUE(m_events.WaitForState(COMM_STATE_CONNECT, 2));
    const std::vector<std::string> expected = {"state_Connect", "state_Disconnect", "state_Connect"};
    EXPECT_EQ(m_events.States(), expected);
}

TEST_F(ActiveEndpointTest, NoPeerMeansSilenceUntilStopWhichReturnsQuickly)
{
    ASSERT_EQ(StartActive(FreePort()), COMM_OK);
    // Long enough to take in at least one retry against the port with no listener, none of which
    // may report a state.
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));  // past a retry
    EXPECT_TRUE(m_events.States().empty());
    EXPECT_LT(RunTimed([&] { m_transport->Close(); }), 2000);
    EXPECT_EQ(m_events.States(), std::vector<std::string>{"state_Disconnect"});
}

TEST_F(ActiveEndpointTest, StopInterruptsAConnectInProgress)
{
    uint16_t port = 0;
    Track(ListenLoopback(0, &port));
    // The listener never accepts, so with its queue full the transport's connect stays pending.
    ASSERT_TRUE(FillAcceptQueue(port));
    ASSERT_EQ(StartActive(port), COMM_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(m_events.CountState(COMM_STATE_CONNECT), 0) << "the connect should still be in progress";
    EXPECT_LT(RunTimed([&] { m_transport->Close(); }), 2000);
    EXPECT_EQ(m_events.States(), std::vector<std::string>{"state_Disconnect"});
}

TEST_F(ActiveEndpointTest, FiftyStartStopCyclesAgainstALivePeer)
{
    // The live peer is a passive transport of its own.
    EventRecorder peerEvents;
    Transport peer = NewTransport(&peerEvents);
    const uint16_t port = FreePort();
    const START_PARAM listen = MakeParam(true, port);
    ASSERT_EQ(peer->Start(&listen), COMM_OK);

    for (int cycle = 0; cycle < 50; ++cycle) {
        SCOPED_TRACE(cycle);
        ASSERT_EQ(StartActive(port), COMM_OK);
        // Counts are cumulative, so cycle n waits for the (n+1)th connect and frame.
        ASSERT_TRUE(m_events.WaitForState(COMM_STATE_CONNECT, cycle + 1));
        const Bytes frame = MakeHeader(static_cast<uint8_t>(cycle));
        ASSERT_EQ(m_transport->Send(frame.data(), static_cast<int>(frame.size())), COMM_OK);
        ASSERT_TRUE(peerEvents.WaitForFrames(static_cast<size_t>(cycle) + 1));
        EXPECT_EQ(peerEvents.Frames().back().header, frame);
        m_transport->Close();
        // Waits for the peer to see this cycle's disconnect before the next start, so that cycles
        // do not overlap.
        ASSERT_TRUE(peerEvents.WaitForState(COMM_STATE_DISCONNECT, cycle + 1));
    }
    peer.reset();
    EXPECT_EQ(m_events.CountState(COMM_STATE_CONNECT), 50);
    // The peer kept the same listener through all 50 cycles, so it reported Listen only once.
    EXPECT_EQ(peerEvents.CountState(COMM_STATE_LISTEN), 1);
}
