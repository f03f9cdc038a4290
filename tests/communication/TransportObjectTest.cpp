/*
 * Covers the transport object itself rather than its traffic: callback registration, repeated
 * Start and Close calls, the reserved slots, the descriptor count across sessions and Release, and
 * a send made from inside the Connect callback. Most tests use the fixture's m_transport. Others
 * build their own transport with NewTransport and an EventRecorder, to control which callbacks are
 * registered and when.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "TransportTestSupport.h"

using namespace commtest;

namespace {

class TransportObjectTest : public TransportTest {};

}  // namespace

// Empty and null names are rejected. A second registration under a taken name returns COMM_OK, but
// the first recorder keeps receiving the events.
TEST_F(TransportObjectTest, CallbackNamesMustBeGivenAndTheFirstRegistrationStays)
{
    EventRecorder first;
    EventRecorder second;
    Transport transport = NewTransport(nullptr);
    EXPECT_EQ(transport->RegisterCallback("", &EventRecorder::Callback, &first), COMM_ERR_CALLBACK_NAME);
    EXPECT_EQ(transport->RegisterCallback(nullptr, &EventRecorder::Callback, &first), COMM_ERR_CALLBACK_NAME);
    EXPECT_EQ(transport->RegisterCallback(COMM_EVENT_STATE, &EventRecorder::Callback, &first), COMM_OK);
    EXPECT_EQ(transport->RegisterCallback(COMM_EVENT_STATE, &EventRecorder::Callback, &second), COMM_OK);
    // The names differ only in case, so this is a separate registration, and no event is ever
    // raised under it.
    EXPECT_EQ(transport->RegisterCallback("Whenever_State", &EventRecorder::Callback, &second), COMM_OK)
        << "another name (names are case-sensitive) is kept and never used";

    const uint16_t port = FreePort();
    const START_PARAM param = MakeParam(true, port);
    ASSERT_EQ(transport->Start(&param), COMM_OK);
    ASSERT_TRUE(first.WaitForState(COMM_STATE_LISTEN));
    transport->Close();
    EXPECT_EQ(first.States(), (std::vector<std::string>{"state_Listen", "state_Disconnect"}));
    // The second recorder, registered under both names, saw nothing.
    EXPECT_TRUE(second.States().empty());
}

TEST_F(TransportObjectTest, CallbacksRegisteredAfterStartCountFromTheNextStart)
{
    EventRecorder late;
    Transport transport = NewTransport(nullptr);
    ASSERT_EQ(transport->RegisterCallback(COMM_EVENT_STATE, &EventRecorder::Callback, &m_events), COMM_OK);
    const uint16_t port = FreePort();
    const START_PARAM param = MakeParam(true, port);
    const Bytes wire = MakeWireFrame(MakeHeader(1), MakeBody(3, 1));

    ASSERT_EQ(transport->Start(&param), COMM_OK);
    // Registered while the first session can already run; it must not take effect until the next
    // Start.
    ASSERT_EQ(transport->RegisterCallback(COMM_EVENT_RECEIVE, &EventRecorder::Callback, &late), COMM_OK);
    int peer = Track(ConnectLoopback(port));
    ASSERT_TRUE(m_events.WaitForState(COMM_STATE_CONNECT));
    ASSERT_TRUE(WriteAll(peer, wire.data(), wire.size()));
    Close(peer);
    ASSERT_TRUE(m_events.WaitForState(COMM_STATE_DISCONNECT));
    // The frame was delivered in the first session, yet the late recorder got none.
    EXPECT_EQ(late.FrameCount(), 0u);
    transport->Close();

    ASSERT_EQ(transport->Start(&param), COMM_OK);
    peer = Track(ConnectLoopback(port));
    // m_events keeps counting across Starts, so the second Connect is number 2.
    ASSERT_TRUE(m_events.WaitForState(COMM_STATE_CONNECT, 2));
    ASSERT_TRUE(WriteAll(peer, wire.data(), wire.size()));
    EXPECT_TRUE(late.WaitForFrames(1));
    // Released while the session is still connected.
    transport.reset();
}

TEST_F(TransportObjectTest, SecondStartGives27010AndLeavesTheEndpointRunning)
{
    const uint16_t port = FreePort();
    const START_PARAM passive = MakeParam(true, port);
    const START_PARAM active = MakeParam(false, FreePort());
    ASSERT_EQ(m_transport->Start(&passive), COMM_OK);
    // Both passive and active Starts are refused while an endpoint runs.
    EXPECT_EQ(m_transport->Start(&passive), COMM_ERR_ALREADY_STARTED);
    EXPECT_EQ(m_transport->Start(&active), COMM_ERR_ALREADY_STARTED);
    const int peer = Track(ConnectLoopback(port));
    ASSERT_GE(peer, 0);
    EXPECT_TRUE(m_events.WaitForState(COMM_STATE_CONNECT));
    // The refused Starts left the first listener serving, and raised no second Listen.
    EXPECT_EQ(m_events.CountState(COMM_STATE_LISTEN), 1);
}

TEST_F(TransportObjectTest, CloseWithoutStartAndReservedSlotsDoNothing)
{
    m_transport->Close();
    m_transport->Close();
    m_transport->Reserved2();
    EXPECT_EQ(m_transport->Reserved1(12345), 0);
    // A null parameter pointer gets its own error code, not a crash.
    EXPECT_EQ(m_transport->Start(nullptr), COMM_ERR_NO_SOCKET_OBJECT);
    EXPECT_TRUE(m_events.States().empty());
}

TEST_F(TransportObjectTest, DescriptorsReturnToTheBaselineAfterSessionsAndRelease)
{
    // The baseline is taken before this transport exists, so the transport's own descriptors must
    // be gone by the time of the checks below.
    const int baseline = CountOpenFds();
    {
        Transport transport = NewTransport(&m_events);
        const uint16_t port = FreePort();
        const START_PARAM param = MakeParam(true, port);
        ASSERT_EQ(transport->Start(&param), COMM_OK);
        for (int i = 0; i < 5; ++i) {
            // These peers are not tracked. They are closed directly, so they do not count against
            // the baseline.
            int peer = ConnectLoopback(port);
            ASSERT_GE(peer, 0);
            ASSERT_TRUE(m_events.WaitForState(COMM_STATE_CONNECT, i + 1));
            CloseFd(peer);
            ASSERT_TRUE(m_events.WaitForState(COMM_STATE_DISCONNECT, i + 1));
        }
        transport->Close();
        // Close alone must free the listening socket and every accepted socket.
        EXPECT_EQ(CountOpenFds(), baseline) << "after Close";
        ASSERT_EQ(transport->Start(&param), COMM_OK);
        int peer = ConnectLoopback(port);
        ASSERT_TRUE(m_events.WaitForState(COMM_STATE_CONNECT, 6));
        CloseFd(peer);
    }  // released while a session may still run
    EXPECT_EQ(CountOpenFds(), baseline) << "after Release";
}

// The active side may connect before Start returns, and the engine answers
// "state_Connect" with a send at once (its Select.req): that send must go
// out, never be refused because Start has not finished.
TEST_F(TransportObjectTest, SendFromTheConnectCallbackReachesThePeer)
{
    // Twenty rounds, because the Connect callback may or may not run before Start returns.
    for (int round = 0; round < 20; ++round) {
        uint16_t port = 0;
        int listener = Track(ListenLoopback(4, &port));
        ASSERT_GE(listener, 0);
        EventRecorder events;
        std::mutex mutex;
        std::vector<int64_t> results;
        Transport transport = NewTransport(&events);
        // The hook calls Send through this raw pointer, since it cannot capture the owning
        // pointer.
        CCommunicationExport* raw = transport.get();
        const Bytes frame = MakeHeader(static_cast<uint8_t>(round));
        events.SetHook([&](const char*, const void* state) {
            // Only Connect triggers a send; other events, and events with no state, are ignored.
            if (state == nullptr || std::string(static_cast<const char*>(state)) != COMM_STATE_CONNECT)
                return;
            const int64_t result = raw->Send(frame.data(), static_cast<int>(frame.size()));
            // The hook runs on a transport thread, so results is guarded by the mutex.
            std::lock_guard<std::mutex> lock(mutex);
            results.push_back(result);
        });
        const START_PARAM param = MakeParam(false, port);
        ASSERT_EQ(transport->Start(&param), COMM_OK);
        int peer = Track(AcceptWithin(listener));
        ASSERT_GE(peer, 0);
        ASSERT_TRUE(events.WaitForState(COMM_STATE_CONNECT));
        // The frame is read before the transport is released.
        const std::optional<Bytes> got = ReadWireFrame(peer, 3000);
        transport.reset();
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Exactly one Connect callback ran, and its Send succeeded.
            ASSERT_EQ(results.size(), 1u) << "round " << round;
            EXPECT_EQ(results[0], COMM_OK) << "round " << round;
        }
        ASSERT_TRUE(got.has_value()) << "round " << round;
        EXPECT_EQ(*got, frame);
        Close(peer);
        Close(listener);
    }
}
