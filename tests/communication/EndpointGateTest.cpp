/*
 * Drives the session hand-over of the CKestSocket endpoint base directly, without real connect or
 * accept threads. GateProbe makes PrepareStart, ServeSession and EndSessions public; the fixture
 * registers an EventRecorder for states and receipts, calls PrepareStart, and makes a Unix socket
 * pair whose first end is served as a session while the test plays the peer on the second. The
 * tests check that EndSessions refuses sessions arriving later and ends one being served, that
 * Disconnect ends only the current one, and TearDown checks that no descriptor stays open.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <future>

#include "CommTestSupport.h"
#include "communication/CKestSocket.h"
#include "communication/CommResultCodes.h"

using namespace commtest;

namespace {

// Opens up the endpoint base's session hand-over, as a connect or accept
// thread uses it.
class GateProbe : public CKestSocket {
public:
    using CKestSocket::EndSessions;
    using CKestSocket::PrepareStart;
    using CKestSocket::ServeSession;
};

class EndpointGateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_baselineFds = CountOpenFds();
        m_probe.SetStateProc(&EventRecorder::Callback, &m_events);
        m_probe.SetReceiveProc(&EventRecorder::Callback, &m_events);
        // PrepareStart must succeed before ServeSession is used; a failure stops the test here.
        ASSERT_TRUE(m_probe.PrepareStart());
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_pair), 0);
    }

    void TearDown() override
    {
        CloseFd(m_pair[0]);
        CloseFd(m_pair[1]);
        // Compared with the count taken before the probe started, so a socket the probe kept open
        // shows up as a difference.
        EXPECT_EQ(CountOpenFds(), m_baselineFds);
    }

    // Serves the session end of the pair on a thread of its own, as the
    // endpoint thread would.
    std::future<void> ServeAsync()
    {
        // Ownership of the first end passes to the CSocketFd; setting the slot to -1 keeps
        // TearDown's CloseFd off it.
        CSocketFd socket(m_pair[0]);
        m_pair[0] = -1;
        return std::async(std::launch::async,
                          [this, s = std::move(socket)]() mutable { m_probe.ServeSession(std::move(s)); });
    }

    EventRecorder m_events;
    GateProbe m_probe;
    int m_pair[2] = {-1, -1};
    int m_baselineFds = 0;
};

}  // namespace

TEST_F(EndpointGateTest, ConnectionArrivingAfterStopBeganIsClosedUnserved)
{
    // EndSessions comes first, so the session is handed over only after ending began.
    m_probe.EndSessions();
    auto served = ServeAsync();
    const bool returned = served.wait_for(std::chrono::seconds(1)) == std::future_status::ready;
    EXPECT_TRUE(returned) << "a session began after Stop, and nobody would end it";
    if (!returned) {
        // If the serve call did not return, Disconnect ends that session so the future can be
        // waited on and the test does not hang.
        m_probe.Disconnect();
        served.wait();
    }
    EXPECT_TRUE(WaitPeerClosed(m_pair[1], kShortMs));
    EXPECT_EQ(m_events.CountState(COMM_STATE_CONNECT), 0);
}

TEST_F(EndpointGateTest, StopEndsASessionBeingServedAndItsThreadReturns)
{
    auto served = ServeAsync();
    ASSERT_TRUE(m_events.WaitForState(COMM_STATE_CONNECT));
    const Bytes frame = MakeHeader(1);
    EXPECT_EQ(m_probe.Send(frame.data(), static_cast<int>(frame.size())), COMM_OK);
    EXPECT_EQ(ReadWireFrame(m_pair[1]), frame);

    m_probe.EndSessions();
    ASSERT_EQ(served.wait_for(std::chrono::seconds(2)), std::future_status::ready);
    EXPECT_TRUE(WaitPeerClosed(m_pair[1], kShortMs));
    EXPECT_EQ(m_probe.Send(frame.data(), static_cast<int>(frame.size())), COMM_ERR_SEND);
    EXPECT_EQ(m_events.CountState(COMM_STATE_DISCONNECT), 2);
}

TEST_F(EndpointGateTest, DisconnectEndsOnlyTheCurrentSession)
{
    auto served = ServeAsync();
    ASSERT_TRUE(m_events.WaitForState(COMM_STATE_CONNECT));
    m_probe.Disconnect();
    ASSERT_EQ(served.wait_for(std::chrono::seconds(2)), std::future_status::ready);

    // Sessions may still begin afterwards.
    CloseFd(m_pair[1]);
    // A fresh pair replaces both ends, and ServeAsync takes over the new first end.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_pair), 0);
    served = ServeAsync();
    // A count of 2 shows that a second session connected after Disconnect.
    EXPECT_TRUE(m_events.WaitForState(COMM_STATE_CONNECT, 2));
    m_probe.EndSessions();
    EXPECT_EQ(served.wait_for(std::chrono::seconds(2)), std::future_status::ready);
}
