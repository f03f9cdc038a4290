/*
 * Tests CHandleDataRecv, a session that takes one connected socket, reports state changes and
 * received frames through registered callbacks, and writes frames with Send. The fixture records
 * every callback in an EventRecorder and starts sessions on one end of a Unix socket pair while
 * the test writes or reads on the other. TearDown stops the session under RunTimed, so a hang ends
 * the run, then checks that no descriptor stays open. Tests wait on recorded states, such as
 * state_Connect after Start and state_Disconnect when the peer closes, instead of sleeping for
 * fixed times.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include "CommTestSupport.h"
#include "communication/CommResultCodes.h"
#include "communication/connectmanage/CHandleDataRecv.h"
#include "platform/DebugOutput.h"

using namespace commtest;

namespace {

bool IsOpen(int fd)
{
    // F_GETFD fails on a descriptor number that is not open, so this tells only whether the number
    // is still open in this process.
    return ::fcntl(fd, F_GETFD) != -1;
}

// A session on one end of a socket pair; the test plays the peer on the other.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_baselineFds = CountOpenFds();
        m_session.SetStateProc(&EventRecorder::Callback, &m_events);
        m_session.SetReceiveProc(&EventRecorder::Callback, &m_events);
    }

    void TearDown() override
    {
        // Runs even after tests that already stopped or ended the session, so a second Stop must
        // also return.
        RunTimed([&] { m_session.Stop(); });
        CloseFd(m_peer);
        EXPECT_EQ(CountOpenFds(), m_baselineFds) << "a descriptor leaked";
    }

    // Starts a session and waits for its "state_Connect".
    void StartSession()
    {
        int pair[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        m_peer = pair[1];
        // Counting earlier connects lets one test call StartSession several times and still wait
        // for the new session.
        const int connects = m_events.CountState(COMM_STATE_CONNECT);
        // The session receives pair[0] and the test never closes it, so the descriptor count in
        // TearDown depends on the session closing it.
        ASSERT_EQ(m_session.Start(pair[0]), COMM_OK);
        ASSERT_TRUE(m_events.WaitForState(COMM_STATE_CONNECT, connects + 1));
    }

    EventRecorder m_events;
    CHandleDataRecv m_session;
    int m_peer = -1;
    int m_baselineFds = 0;
};

std::vector<std::string> States(std::initializer_list<const char*> names)
{
    // Turns string literals into the vector type States() returns, so the two compare directly.
    return {names.begin(), names.end()};
}

}  // namespace

TEST_F(SessionTest, DeliversFramesHoweverThePeerWritesThem)
{
    struct Case {
        const char* name;
        std::vector<size_t> bodies;
        size_t chunk;  // bytes per write; 0 = everything in one write
    } cases[] = {
        {"whole frame in one write", {40}, 0},
        {"one byte at a time", {5}, 1},
        {"two frames in one write", {3, 7}, 0},
        {"header split", {12}, 6},
        {"empty body", {0}, 0},
        {"one-byte body", {1}, 0},
        {"1 MiB body", {1024 * 1024}, 0},
        {"1 MiB body in pieces", {1024 * 1024, 0}, 100000},
    };
    // Each case starts a new session after the previous one ended; the recorder keeps the frames
    // of earlier cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartSession();
        const size_t before = m_events.FrameCount();
        Bytes stream;
        for (size_t i = 0; i < c.bodies.size(); ++i) {
            const Bytes wire = MakeWireFrame(MakeHeader(static_cast<uint8_t>(i)),
                                             MakeBody(c.bodies[i], static_cast<uint8_t>(i)));
            stream.insert(stream.end(), wire.begin(), wire.end());
        }
        // A chunk of 0 sends the whole stream in a single write.
        const size_t chunk = c.chunk == 0 ? stream.size() : c.chunk;
        std::thread writer([&] {
            for (size_t at = 0; at < stream.size(); at += chunk) {
                ASSERT_TRUE(WriteAll(m_peer, stream.data() + at, std::min(chunk, stream.size() - at)));
                // One-byte writes pause 200 µs so that bytes tend to arrive in separate reads.
                if (c.chunk == 1)
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
        writer.join();
        // Adds before because frames from earlier cases stay in the recorder.
        ASSERT_TRUE(m_events.WaitForFrames(before + c.bodies.size()));
        const auto frames = m_events.Frames();
        ASSERT_EQ(frames.size(), before + c.bodies.size());
        for (size_t i = 0; i < c.bodies.size(); ++i) {
            const ReceivedFrame& got = frames[before + i];
            EXPECT_EQ(got.header, MakeHeader(static_cast<uint8_t>(i)));
            EXPECT_EQ(got.length, static_cast<int>(c.bodies[i]));
            EXPECT_TRUE(got.bodyPointerValid) << "the body is a valid block even when empty";
            EXPECT_TRUE(got.body == MakeBody(c.bodies[i], static_cast<uint8_t>(i)));
        }
        // The peer goes: the session ends by itself with one "state_Disconnect".
        const int disconnects = m_events.CountState(COMM_STATE_DISCONNECT);
        CloseFd(m_peer);
        // The peer closing must end the session by itself, with no Stop from the test.
        ASSERT_TRUE(m_events.WaitForState(COMM_STATE_DISCONNECT, disconnects + 1));
        // Waiting for the session to end keeps the next StartSession from being refused as busy.
        ASSERT_TRUE(m_session.WaitSessionEnd());
    }
}

TEST_F(SessionTest, OversizedLengthEndsTheSessionWithoutDelivery)
{
    std::mutex textsLock;
    std::vector<std::string> texts;
    // Collects the library's debug text so the test can check the rejection message.
    platform::SetDebugSink([&](std::string_view text) {
        std::lock_guard<std::mutex> lock(textsLock);
        texts.emplace_back(text);
    });
    struct RestoreSink {
        // The destructor removes the sink even when an ASSERT returns early, so no sink referring
        // to these locals stays installed.
        ~RestoreSink() { platform::SetDebugSink({}); }
    } restoreSink;
    // 64 MiB + 11 is one byte above the 64 MiB + 10 limit, and 0xFFFFFFFF is the largest length
    // the prefix can hold.
    for (uint32_t length : {0xFFFFFFFFu, 64u * 1024 * 1024 + 11}) {
        StartSession();
        Bytes head = {static_cast<uint8_t>(length >> 24), static_cast<uint8_t>(length >> 16),
                      static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
        // Only the 14-byte head is written, so the session must reject on the length alone without
        // waiting for a body.
        head.resize(14, 0);
        const int disconnects = m_events.CountState(COMM_STATE_DISCONNECT);
        ASSERT_TRUE(WriteAll(m_peer, head.data(), head.size()));
        ASSERT_TRUE(m_events.WaitForState(COMM_STATE_DISCONNECT, disconnects + 1)) << length;
        EXPECT_TRUE(WaitPeerClosed(m_peer)) << "the session closes its socket";
        EXPECT_TRUE(m_session.WaitSessionEnd());
        EXPECT_EQ(m_events.FrameCount(), 0u);
        // The test closes its end before the next iteration starts a new pair.
        CloseFd(m_peer);
    }
    EXPECT_EQ(m_events.CountState(COMM_STATE_DISCONNECT), 2);
    std::lock_guard<std::mutex> lock(textsLock);
    // One message is expected for each rejected length.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find("longer than 64 MiB + 10 bytes"), std::string::npos) << texts[0];
}

TEST_F(SessionTest, PeerClosingMidBodyGivesNoFrameAndOneDisconnect)
{
    StartSession();
    const Bytes wire = MakeWireFrame(MakeHeader(1), MakeBody(100, 1));
    // All but the last 30 bytes of the body are written, leaving the frame incomplete.
    ASSERT_TRUE(WriteAll(m_peer, wire.data(), wire.size() - 30));
    // The pause lets the session read the partial frame before the peer closes.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    CloseFd(m_peer);
    ASSERT_TRUE(m_events.WaitForState(COMM_STATE_DISCONNECT));
    ASSERT_TRUE(m_session.WaitSessionEnd());
    // An extra wait so a late frame delivery would still be counted.
    std::this_thread::sleep_for(std::chrono::milliseconds(kShortMs));
    EXPECT_EQ(m_events.FrameCount(), 0u);
    EXPECT_EQ(m_events.States(), States({"state_Connect", "state_Disconnect"}));
}

TEST_F(SessionTest, ShortLengthsAreSkippedWithoutEndingTheSession)
{
    StartSession();
    // A length of 9 is below the header size, so these 14 bytes are dropped and the frame after
    // them is read.
    Bytes junk = {0, 0, 0, 9};
    junk.resize(14, 0x55);
    const Bytes wire = MakeWireFrame(MakeHeader(3), MakeBody(4, 3));
    ASSERT_TRUE(WriteAll(m_peer, junk.data(), junk.size()));
    ASSERT_TRUE(WriteAll(m_peer, wire.data(), wire.size()));
    ASSERT_TRUE(m_events.WaitForFrames(1));
    EXPECT_EQ(m_events.Frames()[0].header, MakeHeader(3));
    EXPECT_EQ(m_events.CountState(COMM_STATE_DISCONNECT), 0);
}

TEST_F(SessionTest, StopEndsARunningSessionWithTwoDisconnects)
{
    StartSession();
    EXPECT_LT(RunTimed([&] { m_session.Stop(); }), 2000);
    // Both are in before Stop returns: Stop's own and the receive thread's.
    EXPECT_EQ(m_events.CountState(COMM_STATE_DISCONNECT), 2);
    // The session's socket is closed by Stop, so the peer sees end of stream.
    EXPECT_TRUE(WaitPeerClosed(m_peer, kShortMs));
    // With no session running, Send fails.
    EXPECT_EQ(m_session.Send("0123456789", 10), COMM_ERR_SEND);
}

TEST_F(SessionTest, StopWithoutSessionRaisesOneDisconnectAtOnce)
{
    EXPECT_LT(RunTimed([&] { m_session.Stop(); }), 1000);
    // With no session there is no state_Connect, only the one state_Disconnect.
    EXPECT_EQ(m_events.States(), States({"state_Disconnect"}));
}

TEST_F(SessionTest, BusyOrInvalidStartClosesTheSocketItWasGiven)
{
    StartSession();
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    // A second Start while a session runs is refused, and the socket it was given is closed.
    EXPECT_EQ(m_session.Start(pair[0]), COMM_ERR_SESSION_BUSY);
    EXPECT_FALSE(IsOpen(pair[0])) << "a refused socket is closed, not leaked";
    ::close(pair[1]);
    // -1 gives the same busy result while a session runs.
    EXPECT_EQ(m_session.Start(-1), COMM_ERR_SESSION_BUSY);

    // The running session is untouched, and a new one starts after it ends.
    const Bytes wire = MakeWireFrame(MakeHeader(2), {});
    ASSERT_TRUE(WriteAll(m_peer, wire.data(), wire.size()));
    ASSERT_TRUE(m_events.WaitForFrames(1));
    CloseFd(m_peer);
    ASSERT_TRUE(m_events.WaitForState(COMM_STATE_DISCONNECT));
    ASSERT_TRUE(m_session.WaitSessionEnd());
    // A new session starts once the previous one has ended.
    StartSession();
    EXPECT_EQ(m_events.CountState(COMM_STATE_CONNECT), 2);
}

TEST_F(SessionTest, SendWritesLengthAndFrameWholeOnlyWhileASessionRuns)
{
    Bytes frame = MakeHeader(4);
    // A 70000-byte body gives a frame larger than 65535 bytes, so the length needs its third byte.
    const Bytes body = MakeBody(70000, 4);
    frame.insert(frame.end(), body.begin(), body.end());
    // Before any session has started, Send fails.
    EXPECT_EQ(m_session.Send(frame.data(), static_cast<int>(frame.size())), COMM_ERR_SEND);

    StartSession();
    std::optional<Bytes> got;
    // The peer reads on its own thread because a frame this large may not fit the socket buffer,
    // and Send could block until it is read.
    std::thread reader([&] { got = ReadWireFrame(m_peer); });
    EXPECT_EQ(m_session.Send(frame.data(), static_cast<int>(frame.size())), COMM_OK);
    reader.join();
    ASSERT_TRUE(got.has_value());
    // The wire carries exactly the bytes passed to Send, header and body, after the 4-byte length.
    EXPECT_TRUE(*got == frame);
    // Null data and a negative length are refused even while a session runs.
    EXPECT_EQ(m_session.Send(nullptr, 10), COMM_ERR_SEND);
    EXPECT_EQ(m_session.Send(frame.data(), -1), COMM_ERR_SEND);
}
