/*
 * Builds the fixture in a fixed order: the passive peer engine, then the relay, then the active
 * Kest object. The relay needs the peer's port, and Kest dials the relay's port. Both static
 * callbacks run on library threads and only post into mailboxes, and the test thread waits on
 * those mailboxes with bounded timeouts. The wait helpers search the frames the relay recorded.
 * m_peerReply chooses the peer's automatic S1F1 answer, and m_throwInCallback makes Kest's receive
 * callback throw.
 */
#include "tests/kest/support/KestLoopback.h"

#include <cstring>
#include <stdexcept>

#include "tests/kest/HexBytes.h"
#include "tests/kest/support/LibraryObjects.h"

std::vector<uint8_t> Bytes(const char* hex)
{
    return HexBytes(hex);
}

void KestLoopback::SetUp()
{
    // One port number goes to both the peer, which listens on it, and the relay, which connects to
    // it.
    const int peerPort = FreeLoopbackPort();
    m_peer = CreateEngine();
    ASSERT_NE(m_peer, nullptr) << "libHalvane.so is missing";
    m_peer->SetParam("PassiveMode", "1");
    m_peer->SetParam("Port", std::to_string(peerPort).c_str());
    m_peer->SetParam("DeviceID", "0");
    // This one function serves both events. The user pointer is what PeerCallback casts back to
    // the fixture.
    m_peer->RegisterCallback("whenever_Receive", PeerCallback, this);
    m_peer->RegisterCallback("whenever_State", PeerCallback, this);
    ASSERT_EQ(m_peer->Start(), 0);

    // The relay connects to the peer only when Kest connects, and by then the peer has already
    // started.
    m_relay = std::make_unique<FrameRelay>(peerPort);

    m_kest = CreateKest();
    ASSERT_NE(m_kest, nullptr) << "libKest.so is missing";
    m_kest->RegisterCallback("whenever_Receive", KestCallback, this);
    m_kest->RegisterCallback("whenever_State", KestCallback, this);
    // This runs before the connection settings below and before Start.
    ConfigureKest();
    EXPECT_EQ(m_kest->SetParam("PassiveMode", "0"), 0);
    EXPECT_EQ(m_kest->SetParam("TcpAddress", "127.0.0.1"), 0);
    EXPECT_EQ(m_kest->SetParam("Port", std::to_string(m_relay->Port()).c_str()), 0);
    EXPECT_EQ(m_kest->SetParam("DeviceID", "0"), 0);
    EXPECT_EQ(m_kest->SetParam("T3", "5000"), 0);
    ASSERT_EQ(m_kest->Start(), 0);

    // No test body runs until both sides report state_Select.
    auto selected = [](const std::string& state) { return state == "state_Select"; };
    ASSERT_TRUE(m_kestStates.WaitFor(selected, kWaitMs)) << "Kest never selected\n"
                                                         << Diagnostics();
    ASSERT_TRUE(m_peerStates.WaitFor(selected, kWaitMs)) << "peer never selected\n"
                                                         << Diagnostics();
}

void KestLoopback::TearDown()
{
    // The null checks cover a SetUp that an ASSERT stopped before an object was made.
    if (m_kest != nullptr)
        m_kest->Release();
    if (m_peer != nullptr)
        m_peer->Release();
    m_relay.reset();
}

std::string KestLoopback::Diagnostics()
{
    std::string text = "Kest states:";
    for (const std::string& state : m_kestStates.Snapshot())
        text += " " + state;
    text += "\npeer states:";
    for (const std::string& state : m_peerStates.Snapshot())
        text += " " + state;
    text += "\nframes:";
    for (const RelayFrame& frame : m_relay->Frames().Snapshot())
        text += std::string(frame.fromClient ? " >" : " <") + "s" + std::to_string(frame.SType());
    return text;
}

int KestLoopback::PeerSend(int stream, int function, bool wbit, const std::vector<uint8_t>& body)
{
    HSMS_MSG_HEAD head;
    head.stream = static_cast<uint8_t>(stream);
    head.function = static_cast<uint8_t>(function);
    head.SetWbit(wbit);
    return static_cast<int>(m_peer->SendAsync(&head, body.data(), static_cast<int>(body.size())));
}

std::optional<RelayFrame> KestLoopback::WaitFrame(bool fromClient, int stream, int function,
                                                  int timeoutMs)
{
    return m_relay->Frames().WaitFor(
        [&](const RelayFrame& frame) {
            // Only data frames (SType 0) match, so control frames such as select are skipped.
            return frame.fromClient == fromClient && frame.IsData() &&
                   frame.Stream() == stream && frame.Function() == function;
        },
        timeoutMs);
}

std::optional<RelayFrame> KestLoopback::WaitClientDataFrame(std::size_t index, int timeoutMs)
{
    return m_relay->Frames().WaitUntil(
        [&](const std::vector<RelayFrame>& frames) -> std::optional<RelayFrame> {
            std::size_t seen = 0;
            for (const RelayFrame& frame : frames)
                if (frame.fromClient && frame.IsData() && seen++ == index)
                    return frame;
            return std::nullopt;
        },
        timeoutMs);
}

std::size_t KestLoopback::ClientDataFrames()
{
    std::size_t count = 0;
    for (const RelayFrame& frame : m_relay->Frames().Snapshot())
        count += frame.fromClient && frame.IsData() ? 1 : 0;
    return count;
}

std::string KestLoopback::MessageListOf(const RelayFrame& frame, const std::string& itemText)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    // Each byte prints as "0xHH ", so the braces hold ten of these with a space before the closing
    // brace.
    for (const uint8_t b : frame.header) {
        hex += "0x";
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
        hex += ' ';
    }
    // The system bytes are read big-endian from header bytes 6 to 9 and printed as a signed 32-bit
    // value. 0x80000001 prints as -2147483647.
    const uint32_t systemBytes = static_cast<uint32_t>(frame.header[6]) << 24 |
                                 static_cast<uint32_t>(frame.header[7]) << 16 |
                                 static_cast<uint32_t>(frame.header[8]) << 8 | frame.header[9];
    // Example: S1F1 with the W-bit and system bytes 5 gives "1 1 1 5 {0x00 ... } " followed by
    // itemText.
    return std::to_string(frame.Stream()) + " " + std::to_string(frame.Function()) + " " +
           (frame.Wbit() ? "1" : "0") + " " + std::to_string(static_cast<int32_t>(systemBytes)) +
           " {" + hex + "} " + itemText;
}

int KestLoopback::PeerCallback(const char* name, const void* param1, int length1,
                               const void* param2, int length2, void* user)
{
    auto* self = static_cast<KestLoopback*>(user);
    // A state event carries its state text in param2. A null param2 is recorded as an empty
    // string.
    if (std::strcmp(name, "whenever_State") == 0) {
        self->m_peerStates.Post(param2 == nullptr ? "" : static_cast<const char*>(param2));
        return 0;
    }
    // A receive event whose first parameter is not exactly one header in size is ignored.
    if (length1 != static_cast<int>(sizeof(HSMS_MSG_HEAD)))
        return 0;
    PeerMessage message;
    std::memcpy(&message.head, param1, sizeof message.head);
    if (param2 != nullptr && length2 > 0) {
        const auto* body = static_cast<const uint8_t*>(param2);
        message.body.assign(body, body + length2);
    }
    // The reply is made before the post, so once a test finds the message, any automatic reply has
    // already been handed to SendReply.
    self->OnPeerReceive(message);
    self->m_peerReceived.Post(std::move(message));
    return 0;
}

void KestLoopback::OnPeerReceive(const PeerMessage& message)
{
    const PeerReply reply = m_peerReply.load();
    // Only a primary S1F1 with the W-bit gets an answer, and None turns answering off.
    if (reply == PeerReply::None || message.head.stream != 1 || message.head.function != 1 ||
        !message.head.GetWbit())
        return;
    const std::vector<uint8_t> body =
        reply == PeerReply::Legal ? Bytes("01 01 41 02 68 69") : Bytes("41 05 61 62");
    HSMS_MSG_HEAD head;
    head.stream = 1;
    head.function = 2;
    // The reply reuses the request's system bytes so that Kest can match it to its request.
    head.SetSystemBytes(static_cast<int>(message.head.GetSystemBytes()));
    m_peer->SendReply(head, body.data(), static_cast<int>(body.size()));
}

void KestLoopback::KestCallback(const char* name, void* /*param1*/, void* param2, void* user)
{
    auto* self = static_cast<KestLoopback*>(user);
    const std::string text = param2 == nullptr ? "" : static_cast<const char*>(param2);
    if (std::strcmp(name, "whenever_State") == 0) {
        self->m_kestStates.Post(text);
        return;
    }
    self->m_kestReceived.Post(text);
    // The throw comes after the post, so a test can see the message was delivered to the callback
    // that threw.
    if (self->m_throwInCallback.load())
        throw std::runtime_error("a user callback that throws");
}
