// Through Kest, as the simulator receives: the messages a peer sends just
// before it closes the connection all reach the callback, in order, before
// "state_Disconnect".
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "kest/CKestExport.h"
#include "tests/kest/support/FrameRelay.h"
#include "tests/kest/support/LibraryObjects.h"
#include "tests/kest/support/Mailbox.h"

namespace {

// Messages sent on each connection, connections made, and the wait limit in milliseconds.
constexpr int kMessages = 3;
constexpr int kRounds = 5;
constexpr int kWaitMs = 10000;

// Posts each event as "state <text>" or "recv <text>". A null param2 posts the bare prefix, and
// the events keep the order of the callbacks.
void OnKestEvent(const char* name, void*, void* param2, void* user)
{
    const std::string text = param2 == nullptr ? "" : static_cast<const char*>(param2);
    const bool state = std::strcmp(name, "whenever_State") == 0;
    static_cast<Mailbox<std::string>*>(user)->Post((state ? "state " : "recv ") + text);
}

// Frames a message as a 4-byte big-endian length followed by its bytes.
void AppendFrame(std::vector<uint8_t>& bytes, const std::vector<uint8_t>& frame)
{
    const uint32_t length = static_cast<uint32_t>(frame.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<uint8_t>(length >> shift));
    bytes.insert(bytes.end(), frame.begin(), frame.end());
}

// Connects to the passive Kest object, selects, writes the S6F11 burst in
// one write and closes.
::testing::AssertionResult SelectSendAndClose(int port, int messages)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool connected = false;
    // Retries up to 500 times at 20 ms, about 10 s, while the passive listener comes up.
    for (int i = 0; i < 500 && !connected; ++i) {
        connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        if (!connected)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!connected) {
        ::close(fd);
        return ::testing::AssertionFailure() << "no connection";
    }
    std::vector<uint8_t> select;
    AppendFrame(select, {0xFF, 0xFF, 0, 0, 0, 1, 0, 0, 0, 1});
    // The select response is 14 bytes: the 4-byte length and 10 more. recv is repeated until all
    // 14 arrive or it fails.
    uint8_t response[14];
    size_t got = 0;
    bool ok = ::send(fd, select.data(), select.size(), MSG_NOSIGNAL) ==
              static_cast<ssize_t>(select.size());
    while (ok && got < sizeof response) {
        const ssize_t n = ::recv(fd, response + got, sizeof response - got, 0);
        ok = n > 0;
        got += ok ? static_cast<size_t>(n) : 0;
    }
    std::vector<uint8_t> burst;
    for (int i = 1; i <= messages; ++i)
        AppendFrame(burst, {0, 0, 6, 11, 0, 0, 0, 0, 0, static_cast<uint8_t>(i), 0x01, 0x00});
    // The whole burst goes in one send, and the socket is closed right after it.
    ok = ok && ::send(fd, burst.data(), burst.size(), MSG_NOSIGNAL) ==
                   static_cast<ssize_t>(burst.size());
    ::close(fd);
    if (!ok)
        return ::testing::AssertionFailure() << "the exchange failed";
    return ::testing::AssertionSuccess();
}

TEST(KestConnectionEnd, MessagesSentJustBeforeACloseAreAllHeardBeforeTheEnd)
{
    CKestExport* kest = CreateKest();
    ASSERT_NE(kest, nullptr) << "libKest.so is missing";
    Mailbox<std::string> events;
    kest->RegisterCallback("whenever_Receive", OnKestEvent, &events);
    kest->RegisterCallback("whenever_State", OnKestEvent, &events);
    const int port = FreeLoopbackPort();
    kest->SetParam("PassiveMode", "1");
    kest->SetParam("Port", std::to_string(port).c_str());
    kest->SetParam("DeviceID", "0");
    ASSERT_EQ(kest->Start(), 0);

    // Each round makes one connection and waits until round disconnect events have been posted;
    // the lambda returns a value only once that count is reached.
    for (int round = 1; round <= kRounds; ++round) {
        ASSERT_TRUE(SelectSendAndClose(port, kMessages)) << round;
        ASSERT_TRUE(events.WaitUntil(
            [round](const std::vector<std::string>& all) -> std::optional<std::string> {
                int ends = 0;
                for (const std::string& event : all)
                    ends += event == "state state_Disconnect" ? 1 : 0;
                return ends >= round ? std::optional<std::string>("") : std::nullopt;
            },
            kWaitMs))
            << round;
    }
    // Released before the snapshot, so no event is posted while it is read.
    kest->Release();

    // Per connection: the messages in order, then its end.
    std::vector<std::string> heard;
    int rounds = 0;
    for (const std::string& event : events.Snapshot()) {
        if (event.rfind("recv ", 0) == 0) {
            // Stream, function, W-bit and system bytes: the list's first elements.
            heard.push_back(event.substr(5, event.find(" {") - 5));
        } else if (event == "state state_Disconnect" && rounds < kRounds) {
            std::vector<std::string> expect;
            for (int i = 1; i <= kMessages; ++i)
                expect.push_back("6 11 0 " + std::to_string(i));
            ++rounds;
            EXPECT_EQ(heard, expect) << "connection " << rounds;
            heard.clear();
        }
    }
    EXPECT_EQ(rounds, kRounds);
}

}  // namespace
