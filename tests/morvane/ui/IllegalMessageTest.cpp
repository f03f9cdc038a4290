// A peer that sends an illegal body or a wrong device id gets S9F7 or S9F1
// from the main window's program, which keeps running: the message reaches
// neither the history nor the automatic reply, and the next legal message is
// answered as usual. The peer is a raw HSMS socket on loopback.
#include <QTest>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "AnsweringSimulator.h"
#include "FreePort.h"
#include "morvane/app/CMorvaneDoc.h"
#include "morvane/app/MorvaneIds.h"
#include "morvane/ui/CLogEditView.h"
#include "morvane/ui/CMainFrame.h"
#include "morvane/ui/CMorvaneApp.h"
#include "morvane/ui/CRecvSendHistoryView.h"

namespace {

constexpr int kGenerousMs = 30000;

struct Frame
{
    std::vector<uint8_t> header;  // 10 bytes
    std::vector<uint8_t> body;
    int Stream() const { return header[2] & 0x7F; }
    int Function() const { return header[3]; }
    int SType() const { return header[5]; }
    uint32_t SystemBytes() const
    {
        return uint32_t{header[6]} << 24 | uint32_t{header[7]} << 16 | uint32_t{header[8]} << 8 |
               header[9];
    }
};

// The active side, written by hand. Reads never block, so the window thread,
// which is this test's thread, keeps running while it waits.
class RawPeer
{
public:
    explicit RawPeer(int port) : m_fd(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        m_connected =
            ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawPeer() { ::close(m_fd); }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    bool Connected() const { return m_connected; }

    void Send(uint16_t session, int stream, int function, bool wbit, uint8_t stype,
              uint32_t systemBytes, const std::vector<uint8_t>& body)
    {
        const uint32_t length = static_cast<uint32_t>(10 + body.size());
        std::vector<uint8_t> frame = {
            uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length),
            uint8_t(session >> 8), uint8_t(session),
            uint8_t((wbit ? 0x80 : 0) | stream), uint8_t(function), 0, stype,
            uint8_t(systemBytes >> 24), uint8_t(systemBytes >> 16), uint8_t(systemBytes >> 8),
            uint8_t(systemBytes)};
        frame.insert(frame.end(), body.begin(), body.end());
        ASSERT_EQ(::send(m_fd, frame.data(), frame.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(frame.size()));
    }

    // The next frame, waiting with the event loop running.
    std::optional<Frame> Next()
    {
        std::optional<Frame> frame;
        QTest::qWaitFor([&] { return (frame = TakeFrame()).has_value(); }, kGenerousMs);
        return frame;
    }

private:
    std::optional<Frame> TakeFrame()
    {
        uint8_t chunk[4096];
        const ssize_t got = ::recv(m_fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (got > 0)
            m_buffer.insert(m_buffer.end(), chunk, chunk + got);
        if (m_buffer.size() < 14)
            return std::nullopt;
        const size_t length = size_t{m_buffer[0]} << 24 | size_t{m_buffer[1]} << 16 |
                              size_t{m_buffer[2]} << 8 | m_buffer[3];
        if (m_buffer.size() < 4 + length)
            return std::nullopt;
        Frame frame;
        frame.header.assign(m_buffer.begin() + 4, m_buffer.begin() + 14);
        frame.body.assign(m_buffer.begin() + 14, m_buffer.begin() + 4 + static_cast<long>(length));
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + 4 + static_cast<long>(length));
        return frame;
    }

    int m_fd;
    bool m_connected = false;
    std::vector<uint8_t> m_buffer;
};

TEST(IllegalMessage, IsAnsweredWithS9AndLeavesNoTraceWhileTheProgramGoesOn)
{
    const int port = FreePort();
    ASSERT_NE(port, 0);
    CMorvaneApp app;
    ASSERT_TRUE(SetUpAnsweringSimulator(app, port));
    app.MainFrame()->OnCommand(ID_COMM_ENABLE);
    const QAbstractItemModel* history = app.MainFrame()->HistoryView()->model();

    RawPeer peer(port);
    ASSERT_TRUE(peer.Connected());
    peer.Send(0xFFFF, 0, 0, false, 1, 1, {});  // Select.req
    std::optional<Frame> frame = peer.Next();
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->SType(), 2) << "no Select.rsp";

    struct Case
    {
        const char* what;
        uint16_t session;
        std::vector<uint8_t> body;
        int s9Function;
    };
    const Case cases[] = {
        {"an ASCII item shorter than its length", 0, {0x41, 0x05, 0x61, 0x62}, 7},
        {"another device id", 1, {}, 1},
    };
    uint32_t systemBytes = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++systemBytes;
        peer.Send(c.session, 1, 1, true, 0, systemBytes, c.body);
        frame = peer.Next();
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->Stream(), 9);
        EXPECT_EQ(frame->Function(), c.s9Function);
        // The S9 message carries the offending header as a 10-byte binary item.
        ASSERT_EQ(frame->body.size(), 12u);
        EXPECT_EQ(frame->body[1], 10);
        EXPECT_EQ(frame->body[3], static_cast<uint8_t>(c.session));
        EXPECT_EQ(frame->body[4], 0x80 | 1);
        EXPECT_EQ(frame->body[11], static_cast<uint8_t>(systemBytes));
    }

    // Still running: a legal S1F1 is answered, and it is the first message
    // in the history.
    peer.Send(0, 1, 1, true, 0, 200, {});
    frame = peer.Next();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->Stream(), 1);
    EXPECT_EQ(frame->Function(), 2);
    EXPECT_EQ(frame->SystemBytes(), 200u) << "an illegal message was answered";
    ASSERT_TRUE(QTest::qWaitFor([&] { return history->rowCount() >= 2; }, kGenerousMs));
    QTest::qWait(100);
    ASSERT_EQ(history->rowCount(), 2);
    EXPECT_EQ(history->index(0, 2).data().toString(), QStringLiteral("recv:S1F1"));
    EXPECT_EQ(history->index(1, 2).data().toString(), QStringLiteral("On Line Data"));
    EXPECT_EQ(app.MainFrame()->LogView()->toPlainText().count(QStringLiteral("  S1F1  R")), 1);
}

}  // namespace
