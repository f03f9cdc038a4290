// A raw peer's S6F11 of values that read differently as text, received by
// the main window's program: the log, the history cell and its tooltip show
// each value as the item carries it, a UTF-8 and a GBK text side by side
// each read right.
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

#include "RawPeerWindow.h"
#include "ReceivedValues.h"
#include "morvane/ui/CLogEditView.h"
#include "morvane/ui/CMainFrame.h"
#include "morvane/ui/CRecvSendHistoryView.h"

namespace {

// The tooltip shown for the cell, once it is up.
QString ToolTipOf(QAbstractItemView* view, const QModelIndex& index)
{
    view->scrollTo(index);
    const QRect cell = view->visualRect(index);
    const QPoint point = cell.topLeft() + QPoint(10, 10);
    QHelpEvent help(QEvent::ToolTip, point, view->viewport()->mapToGlobal(point));
    QApplication::sendEvent(view->viewport(), &help);
    QLabel* tip = nullptr;
    const bool shown = QTest::qWaitFor([&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->inherits("QTipLabel") && window->isVisible())
                tip = qobject_cast<QLabel*>(window);
        }
        return tip != nullptr;
    }, 5000);
    const QString text = shown ? tip->text() : QString();
    QToolTip::hideText();
    return text;
}

class ReceivedValuesWindow : public RawPeerWindow
{
};

TEST_F(ReceivedValuesWindow, LogHistoryAndTooltipShowThemAsTheyCame)
{
    const QAbstractItemModel* history = History();
    RawPeer& peer = *m_peer;
    ASSERT_TRUE(peer.Send(0, 6, 11, false, 0, 2, ReceivedValuesBody()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return history->rowCount() >= 1; }, kGenerousMs));

    // The history cell and its tooltip: the whole display text, each line in
    // its own encoding. The tooltip draws a tab as four blanks.
    const QString shown = QString::fromStdString(ReceivedValuesShown()).replace(
        QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QModelIndex cell = history->index(0, 4);
    EXPECT_EQ(cell.data().toString(), shown);
    EXPECT_EQ(cell.data(Qt::ToolTipRole).toString(), shown);
    const QString tip = ToolTipOf(m_app.MainFrame()->HistoryView(), cell);
    const QString log = m_app.MainFrame()->LogView()->toPlainText();
    EXPECT_TRUE(log.contains(QStringLiteral("  S6F11  R\n") + shown + QStringLiteral("\n.")))
        << log.toStdString();
    for (const ReceivedValue& value : ReceivedValues()) {
        SCOPED_TRACE(value.what);
        const QString line = QString::fromStdString(value.shown);
        EXPECT_TRUE(log.contains(QLatin1Char('\t') + line + QLatin1Char('\n')));
        EXPECT_TRUE(tip.contains(QStringLiteral("    ") + line + QLatin1Char('\n')))
            << tip.toStdString();
    }
}

}  // namespace
