/*
 * SetUp readies each test in order: a free port, the answering simulator listening there,
 * communication enabled, then a raw peer connected and selected; NextFrame and History read that
 * peer and the history view's model.
 */
#include "RawPeerWindow.h"

#include <QTest>

#include <chrono>

#include "AnsweringSimulator.h"
#include "FreePort.h"
#include "morvane/app/MorvaneIds.h"
#include "morvane/ui/CMainFrame.h"
#include "morvane/ui/CRecvSendHistoryView.h"

namespace {

void RunEvents()
{
    // A one-millisecond wait lets queued window events run between the peer's polls.
    QTest::qWait(1);
}

}  // namespace

void RawPeerWindow::SetUp()
{
    const int port = FreePort();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(SetUpAnsweringSimulator(m_app, port));
    m_app.MainFrame()->OnCommand(ID_COMM_ENABLE);
    m_peer.emplace(port);
    ASSERT_TRUE(m_peer->Connected());
    ASSERT_TRUE(m_peer->Select(RunEvents, std::chrono::milliseconds(kGenerousMs)));
}

std::optional<RawFrame> RawPeerWindow::NextFrame()
{
    return m_peer->NextFrame(RunEvents, std::chrono::milliseconds(kGenerousMs));
}

const QAbstractItemModel* RawPeerWindow::History()
{
    return m_app.MainFrame()->HistoryView()->model();
}
