// A raw peer's S6F11 W of megabytes, a nested list of many short lines,
// received by the main window's program: the automatic S6F12 leaves while
// the message's display text is still being made, and the log and the
// history show the message once it is.
#include <QTest>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "RawPeerWindow.h"
#include "kest/codec/ItemHeader.h"
#include "morvane/app/CMorvaneDoc.h"
#include "morvane/app/ViewHints.h"
#include "morvane/ui/CLogEditView.h"
#include "morvane/ui/CMainFrame.h"
#include "morvane/ui/CRecvSendHistoryView.h"

namespace {

void PutHeader(std::vector<uint8_t>& body, uint8_t format, size_t length)
{
    uint8_t header[kItemHeaderMax];
    body.insert(body.end(), header, header + WriteItemHeader(header, format, length));
}

// L of `count` children, each L {U4 i} {A 12 characters} {L {B 2} {F8 1.5}}.
std::vector<uint8_t> NestedEvents(uint32_t count)
{
    std::vector<uint8_t> body;
    body.reserve(count * 40 + 4);
    PutHeader(body, ITEM_FORMAT_LIST, count);
    for (uint32_t i = 0; i < count; ++i) {
        PutHeader(body, ITEM_FORMAT_LIST, 3);
        PutHeader(body, ITEM_FORMAT_U4, 4);
        body.insert(body.end(), {uint8_t(i >> 24), uint8_t(i >> 16), uint8_t(i >> 8), uint8_t(i)});
        PutHeader(body, ITEM_FORMAT_ASCII, 12);
        for (const char c : std::string_view("abcdefghijkl"))
            body.push_back(static_cast<uint8_t>(c));
        PutHeader(body, ITEM_FORMAT_LIST, 2);
        PutHeader(body, ITEM_FORMAT_BINARY, 1);
        body.push_back(2);
        PutHeader(body, ITEM_FORMAT_F8, 8);
        body.insert(body.end(), {0x3F, 0xF8, 0, 0, 0, 0, 0, 0});  // 1.5
    }
    return body;
}

class LargeArrival : public RawPeerWindow
{
};

TEST_F(LargeArrival, TheAutomaticReplyLeavesBeforeTheDisplayTextIsMade)
{
    m_app.Document()->AddMessage(SML_DATA{"S6F12", "Event Ack", "auto", "B 0", "no"}, false);
    constexpr uint32_t kChildren = 100000;  // about 3.5 MiB on the wire
    CRecvSendHistoryView* history = m_app.MainFrame()->HistoryView();
    CLogEditView* log = m_app.MainFrame()->LogView();
    ASSERT_TRUE(m_peer->Send(0, 6, 11, true, 0, 41, NestedEvents(kChildren)));

    std::optional<RawFrame> reply;
    do
        reply = NextFrame();
    while (reply && reply->SType() != 0);
    ASSERT_TRUE(reply.has_value()) << "no S6F12 within " << kGenerousMs << " ms";
    EXPECT_EQ(reply->Stream(), 6);
    EXPECT_EQ(reply->Function(), 12);
    EXPECT_EQ(reply->SystemBytes(), 41u);
    // The message is in the history and the reply went out; the display
    // text of 800,000 lines is still being made.
    ASSERT_GE(History()->rowCount(), 1);
    EXPECT_EQ(History()->index(0, 2).data().toString(), QStringLiteral("recv:S6F11"));
    EXPECT_TRUE(history->IsFilling()) << "the reply waited for the display text";

    ASSERT_TRUE(QTest::qWaitFor([&] { return !history->IsFilling() && !log->IsAppending(); },
                                kGenerousMs * 2));
    ASSERT_EQ(History()->rowCount(), 2);
    EXPECT_EQ(History()->index(1, 1).data().toString(), QStringLiteral("S6F12"));
    const QString cell = History()->index(0, 4).data().toString();
    EXPECT_TRUE(cell.startsWith(QStringLiteral("<L[100000] \n\t<L[3] \n\t\t<U4[1] 0 >")));
    EXPECT_TRUE(cell.endsWith(QStringLiteral("\n…")));
    const QString text = log->toPlainText();
    const qsizetype received = text.indexOf(QStringLiteral("  S6F11  R\n<L[100000] "));
    const qsizetype last = text.indexOf(QStringLiteral("\t\t<U4[1] 99999 >"));
    const qsizetype replied = text.indexOf(QStringLiteral("  S6F12  S\n<B[1] 0 >"));
    ASSERT_GE(received, 0);
    EXPECT_LT(received, last);
    EXPECT_LT(last, replied) << "the log keeps the order";
}

}  // namespace
