/*
 * Checks the passive (listening) mode of the transport through real loopback sockets. Each test
 * starts the transport through StartPassive, drives raw peer sockets against it and reads the
 * outcome from the recorded state and frame events in m_events. The fixture's SetUp and TearDown
 * check that no descriptor outlives a test. ConnectServed is the usual way to get a peer the
 * transport has accepted.
 */
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include "TransportTestSupport.h"

using namespace commtest;

namespace {

class PassiveEndpointTest : public TransportTest {
protected:
    // The first argument to MakeParam selects passive mode. The port is an int, so values above 16
    // bits can reach Start.
    int64_t StartPassive(int port)
    {
        const START_PARAM param = MakeParam(true, port);
        return m_transport->Start(&param);
    }

    // Connects a peer and waits until the transport serves it.
    int ConnectServed(uint16_t port)
    {
        // The Connect count is read before connecting, so the wait asks for exactly one more
        // Connect than before, whatever earlier peers raised.
        const int connects = m_events.CountState(COMM_STATE_CONNECT);
        const int peer = Track(ConnectLoopback(port));
        EXPECT_GE(peer, 0);
        EXPECT_TRUE(m_events.WaitForState(COMM_STATE_CONNECT, connects + 1));
        return peer;
    }
};

}  // namespace

TEST_F(PassiveEndpointTest, PortInUseGives27020AndALaterStartWorks)
{
    // ListenLoopback fills in the port it bound. The blocker keeps that port in use, so the
    // transport's bind fails.
    uint16_t port = 0;
    int blocker = Track(ListenLoopback(1, &port));
    ASSERT_GE(blocker, 0);
    EXPECT_EQ(StartPassive(port), COMM_ERR_ADDRESS_IN_USE);
    const char frame[10] = {};
    // A ten-byte send after the failed Start still fails, so the failed Start left no usable
    // endpoint.
    EXPECT_EQ(m_transport->Send(frame, sizeof frame), COMM_ERR_SEND) << "no endpoint is left behind";

    Close(blocker);
    ASSERT_EQ(StartPassive(port), COMM_OK);
    ConnectServed(port);
    // Only the second Start raised Listen; the failed one raised none.
    EXPECT_EQ(m_events.CountState(COMM_STATE_LISTEN), 1);
}

TEST_F(PassiveEndpointTest, CloseThenStartAgainOnTheSamePort)
{
    const uint16_t port = FreePort();
    // Three rounds on one port show that Close frees the port for the next Start.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(StartPassive(port), COMM_OK);
        int peer = ConnectServed(port);
        const Bytes wire = MakeWireFrame(MakeHeader(7), MakeBody(33, 7));
        ASSERT_TRUE(WriteAll(peer, wire.data(), wire.size()));
        // m_events lives across rounds, so its frame count grows by one per round: round 2 waits
        // for 3 frames.
        ASSERT_TRUE(m_events.WaitForFrames(static_cast<size_t>(round) + 1));
        // The transport closes first, so its side of the port lingers in
        // TIME_WAIT: the next Start must still bind.
        m_transport->Close();
        // Closing the transport must also close the served peer's connection.
        EXPECT_TRUE(WaitPeerClosed(peer));
        Close(peer);
    }
    // One Listen per successful Start.
    EXPECT_EQ(m_events.CountState(COMM_STATE_LISTEN), 3);
}

TEST_F(PassiveEndpointTest, ServesOnePeerAtATimeAndRaisesListenOnce)
{
    const uint16_t port = FreePort();
    ASSERT_EQ(StartPassive(port), COMM_OK);
    int first = ConnectServed(port);
    // The second peer is connected by the backlog but not yet served.
    int second = Track(ConnectLoopback(port));
    ASSERT_GE(second, 0);
    const Bytes fromSecond = MakeWireFrame(MakeHeader(2), MakeBody(5, 2));
    // The second peer writes first, yet its frame must not arrive while the first peer is being
    // served.
    ASSERT_TRUE(WriteAll(second, fromSecond.data(), fromSecond.size()));
    const Bytes fromFirst = MakeWireFrame(MakeHeader(1), MakeBody(5, 1));
    ASSERT_TRUE(WriteAll(first, fromFirst.data(), fromFirst.size()));
    ASSERT_TRUE(m_events.WaitForFrames(1));
    // The pause gives a wrongly delivered second frame time to show up before the count is
    // checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(kShortMs));
    ASSERT_EQ(m_events.FrameCount(), 1u);
    EXPECT_EQ(m_events.Frames()[0].header, MakeHeader(1));

    Close(first);
    ASSERT_TRUE(m_events.WaitForFrames(2)) << "the waiting peer is served once the first has gone";
    EXPECT_EQ(m_events.Frames()[1].header, MakeHeader(2));
    Close(second);
    // Two Disconnects: one for the first peer and one for the second.
    ASSERT_TRUE(m_events.WaitForState(COMM_STATE_DISCONNECT, 2));
    int third = ConnectServed(port);
    Close(third);
    ASSERT_TRUE(m_events.WaitForState(COMM_STATE_DISCONNECT, 3));

    // A single Listen for the whole run: serving the next peer raises only Connect and Disconnect,
    // never another Listen.
    const std::vector<std::string> expected = {"state_Listen",     "state_Connect",
                                               "state_Disconnect", "state_Connect",
                                               "state_Disconnect", "state_Connect",
                                               "state_Disconnect"};
    EXPECT_EQ(m_events.States(), expected);
}

TEST_F(PassiveEndpointTest, StopWithNoPeerReturnsQuickly)
{
    ASSERT_EQ(StartPassive(FreePort()), COMM_OK);
    // Waits for Listen so that Close runs against a transport that is already waiting for a peer.
    ASSERT_TRUE(m_events.WaitForState(COMM_STATE_LISTEN));
    // Close must not stay blocked waiting for a peer that never comes; the bound is 2000 ms.
    EXPECT_LT(RunTimed([&] { m_transport->Close(); }), 2000);
    const std::vector<std::string> expected = {"state_Listen", "state_Disconnect"};
    EXPECT_EQ(m_events.States(), expected);
}

TEST_F(PassiveEndpointTest, PeerWaitingInTheBacklogAtStopIsClosedUnserved)
{
    const uint16_t port = FreePort();
    ASSERT_EQ(StartPassive(port), COMM_OK);
    ConnectServed(port);
    // This peer is accepted by the kernel backlog but never served, because the first peer is
    // still being served.
    const int waiting = Track(ConnectLoopback(port));
    ASSERT_GE(waiting, 0);

    EXPECT_LT(RunTimed([&] { m_transport->Close(); }), 2000);
    EXPECT_TRUE(WaitPeerClosed(waiting, 2000));
    // The waiting peer was closed without ever raising Connect.
    EXPECT_EQ(m_events.CountState(COMM_STATE_CONNECT), 1);
}

TEST_F(PassiveEndpointTest, PortAboveSixteenBitsUsesItsLowBits)
{
    const uint16_t port = FreePort();
    // With port 40000 this passes 105536. Only the low 16 bits are used, so the transport listens
    // on 40000 and the connect to port succeeds.
    ASSERT_EQ(StartPassive(port + 0x10000), COMM_OK);
    ConnectServed(port);
}

TEST_F(PassiveEndpointTest, FiftyStartStopCyclesWithALivePeer)
{
    const uint16_t port = FreePort();
    for (int cycle = 0; cycle < 50; ++cycle) {
        SCOPED_TRACE(cycle);
        ASSERT_EQ(StartPassive(port), COMM_OK);
        int peer = ConnectServed(port);
        // A header-only frame; the cycle number in its header tells the cycles apart.
        Bytes frame = MakeHeader(static_cast<uint8_t>(cycle));
        ASSERT_EQ(m_transport->Send(frame.data(), static_cast<int>(frame.size())), COMM_OK);
        const std::optional<Bytes> got = ReadWireFrame(peer);
        ASSERT_TRUE(got.has_value());
        // What the peer decodes from the wire equals the bytes given to Send.
        EXPECT_EQ(*got, frame);
        m_transport->Close();
        EXPECT_TRUE(WaitPeerClosed(peer));
        Close(peer);
    }
    // Fifty cycles give exactly fifty Listens and fifty Connects, one of each per cycle.
    EXPECT_EQ(m_events.CountState(COMM_STATE_LISTEN), 50);
    EXPECT_EQ(m_events.CountState(COMM_STATE_CONNECT), 50);
}

TEST_F(PassiveEndpointTest, RunningOutOfDescriptorsDoesNotEndTheListener)
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer runtime needs extra descriptors, which the tight limit below would deny.
    GTEST_SKIP() << "the sanitizer runtime opens pipes of its own, which the tight limit denies";
#endif
    // Every descriptor number below the lowest free one is taken; a limit
    // there leaves accept none once the ones opened below are closed.
    const int lowestFree = ::dup(0);
    // dup returns the lowest unused descriptor number; it is closed again at once.
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);

    const uint16_t port = FreePort();
    ASSERT_EQ(StartPassive(port), COMM_OK);
    const int first = ConnectServed(port);
    // This socket is created before the limit is tightened, because socket would fail afterwards.
    const int second = Track(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    ASSERT_GE(second, 0);

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // The destructor restores the saved limit on every exit path, including a failed ASSERT.
    struct Restore {
        rlimit limit;
        ~Restore() { ::setrlimit(RLIMIT_NOFILE, &limit); }
    } restore{saved};
    rlimit tight = saved;
    // Every descriptor number below lowestFree is in use, and the limit forbids numbers at or
    // above it, so no new descriptor can be opened.
    tight.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);

    // The session ends; the next accept fails for want of a descriptor.
    ::shutdown(first, SHUT_RDWR);
    ASSERT_TRUE(m_events.WaitForState(COMM_STATE_DISCONNECT));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    // The kernel completes the connect through the backlog even though the transport cannot accept
    // it.
    ASSERT_EQ(::connect(second, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(kShortMs));
    EXPECT_EQ(m_events.CountState(COMM_STATE_CONNECT), 1) << "accept cannot have succeeded";

    // Once the limit is lifted, the listener must retry accept and serve the second peer.
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_TRUE(m_events.WaitForState(COMM_STATE_CONNECT, 2)) << "the listener gave up";
}
