// A peer that sends an illegal body or a wrong device id gets S9F7 or S9F1
// from the main window's program, which keeps running: the message reaches
// neither the history nor the automatic reply, and the next legal message is
// answered as usual. The peer is a raw HSMS socket on loopback.
#include <QTest>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "RawPeerWindow.h"
#include "morvane/app/CMorvaneDoc.h"
#include "morvane/ui/CLogEditView.h"
#include "morvane/ui/CMainFrame.h"
#include "morvane/ui/CRecvSendHistoryView.h"

namespace {

class IllegalMessage : public RawPeerWindow
{
};

TEST_F(IllegalMessage, IsAnsweredWithS9AndLeavesNoTraceWhileTheProgramGoesOn)
{
    const QAbstractItemModel* history = History();
    RawPeer& peer = *m_peer;
    std::optional<RawFrame> frame;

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
        ASSERT_TRUE(peer.Send(c.session, 1, 1, true, 0, systemBytes, c.body));
        frame = NextFrame();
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
    ASSERT_TRUE(peer.Send(0, 1, 1, true, 0, 200, {}));
    frame = NextFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->Stream(), 1);
    EXPECT_EQ(frame->Function(), 2);
    EXPECT_EQ(frame->SystemBytes(), 200u) << "an illegal message was answered";
    ASSERT_TRUE(QTest::qWaitFor([&] { return history->rowCount() >= 2; }, kGenerousMs));
    QTest::qWait(100);
    ASSERT_EQ(history->rowCount(), 2);
    EXPECT_EQ(history->index(0, 2).data().toString(), QStringLiteral("recv:S1F1"));
    EXPECT_EQ(history->index(1, 2).data().toString(), QStringLiteral("On Line Data"));
    EXPECT_EQ(m_app.MainFrame()->LogView()->toPlainText().count(QStringLiteral("  S1F1  R")), 1);
}

}  // namespace
