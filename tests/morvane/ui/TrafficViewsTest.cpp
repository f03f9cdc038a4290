// The log and history panes as the message tree's hints fill them: the start
// line, a sent and a received message, a state line and the history rows.
#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>
#include <functional>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include "morvane/app/CMorvaneDoc.h"
#include "morvane/app/CSxFyTreeCommands.h"
#include "morvane/app/CommState.h"
#include "morvane/app/LOG_MSG_DATA.h"
#include "morvane/app/LongLines.h"
#include "morvane/app/RECV_MSG_DATA.h"
#include "morvane/app/SwitchSemiSML.h"
#include "morvane/app/ViewHints.h"
#include "morvane/ui/CLogEditView.h"
#include "morvane/ui/CMainFrame.h"
#include "morvane/ui/CMorvaneApp.h"
#include "morvane/ui/CRecvSendHistoryView.h"
#include "morvane/ui/CSxFyTreeView.h"
#include "morvane/ui/DisplayText.h"

namespace {

const QString kTime = QStringLiteral(R"(\d{4}/\d{2}/\d{2}  \d{2}:\d{2}:\d{2}\.\d{3})");

class TrafficViewsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_app.InitInstance(true));
        m_frame = m_app.MainFrame();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_frame));
    }

    // A hint of the message tree to the other views.
    void Raise(long hint, const void* pointer)
    {
        m_app.Document()->UpdateAllViews(&m_frame->TreeView()->Commands(), hint, pointer);
    }

    QString Cell(int row, int column) const
    {
        const QAbstractItemModel* model = m_frame->HistoryView()->model();
        return model->data(model->index(row, column)).toString();
    }

    CMorvaneApp m_app;
    CMainFrame* m_frame = nullptr;
};

TEST_F(TrafficViewsTest, LogStartsWithItsStartLine)
{
    const QString log = m_frame->LogView()->toPlainText();
    const QRegularExpression start(QStringLiteral(
        R"(^\t\t\t\tMorvane started at \d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}\.$)"));
    EXPECT_TRUE(start.match(log).hasMatch()) << log.toStdString();
    EXPECT_EQ(m_frame->HistoryView()->model()->rowCount(), 0);
}

TEST_F(TrafficViewsTest, SentAndReceivedMessagesGoToLogAndHistory)
{
    const LOG_MSG_DATA sent{"S1F13", "Establish Communications", true, "L {A SIM-HOST} {A 1.0.0}"};
    Raise(HINT_SEND_MSG, &sent);
    const RECV_MSG_DATA received{6, 11, true, 77, "00000000000000000000", "U4:1 5"};
    Raise(HINT_RECV_MSG, &received);
    const intptr_t state = COMM_STATE_SELECT;
    Raise(HINT_COMM_STATE, reinterpret_cast<const void*>(state));
    Raise(HINT_LOG_TEXT, "建立通讯");

    // The panes show the core's display text, with its CR LF as line breaks.
    const QString sentSml = DisplayLines(SmlDisplayText(sent.smlText));
    const QString receivedSml = DisplayLines(SmlDisplayText(received.smlText));
    ASSERT_EQ(sentSml.count(QLatin1Char('\n')), 3);
    ASSERT_EQ(receivedSml.count(QLatin1Char('\n')), 0);
    const QStringList lines = m_frame->LogView()->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 1 + 6 + 3 + 2);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^%1  S1F13  S$").arg(kTime)).match(lines[1]).hasMatch())
        << lines[1].toStdString();
    EXPECT_EQ(lines.mid(2, 4).join(QLatin1Char('\n')), sentSml);
    EXPECT_TRUE(lines[3].startsWith(QLatin1Char('\t')));
    EXPECT_EQ(lines[6], QStringLiteral("."));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^%1  S6F11  R$").arg(kTime)).match(lines[7]).hasMatch())
        << lines[7].toStdString();
    EXPECT_EQ(lines[8], receivedSml);
    EXPECT_EQ(lines[9], QStringLiteral("."));
    EXPECT_EQ(lines[10], QString::fromUtf8("通讯状态：基本通讯认证完成"));
    EXPECT_EQ(lines[11], QString::fromUtf8("建立通讯"));

    CRecvSendHistoryView* history = m_frame->HistoryView();
    ASSERT_EQ(history->model()->rowCount(), 2);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^%1$").arg(kTime)).match(Cell(0, 0)).hasMatch());
    EXPECT_EQ(Cell(0, 1), QStringLiteral("S1F13"));
    EXPECT_EQ(Cell(0, 2), QStringLiteral("Establish Communications"));
    EXPECT_EQ(Cell(0, 3), QStringLiteral("S"));
    EXPECT_EQ(Cell(0, 4), sentSml);
    EXPECT_EQ(Cell(1, 1), QStringLiteral("S6F11"));
    EXPECT_EQ(Cell(1, 2), QStringLiteral("recv:S6F11"));
    EXPECT_EQ(Cell(1, 3), QStringLiteral("R"));
    EXPECT_EQ(Cell(1, 4), receivedSml);
    // The whole SML text stands in its one cell: the row is as high as its lines.
    EXPECT_GT(history->rowHeight(0), 3 * history->rowHeight(1));
}

TEST_F(TrafficViewsTest, HistoryColumns)
{
    CRecvSendHistoryView* history = m_frame->HistoryView();
    const QAbstractItemModel* model = history->model();
    const char* titles[] = {"时间", "SxFy", "名称", "Send/Recv", "SML"};
    const int widths[] = {200, 100, 200, 100, 600};
    ASSERT_EQ(model->columnCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(model->headerData(i, Qt::Horizontal).toString(), QString::fromUtf8(titles[i]));
        EXPECT_EQ(history->columnWidth(i), widths[i]);
    }
    const LOG_MSG_DATA sent{"S2F41", "Start", true, "A x"};
    Raise(HINT_SEND_MSG, &sent);
    const auto alignment = [&](int column) {
        return Qt::Alignment(model->data(model->index(0, column), Qt::TextAlignmentRole).toInt());
    };
    EXPECT_TRUE(alignment(3) & Qt::AlignHCenter);
    EXPECT_TRUE(alignment(2) & Qt::AlignLeft);
    EXPECT_TRUE(history->showGrid());
    EXPECT_EQ(history->selectionBehavior(), QAbstractItemView::SelectRows);
    // Rows are neither selected nor scrolled to.
    EXPECT_FALSE(history->selectionModel()->hasSelection());
}

// A large message sent reaches the log and the history with its display
// text still being made on a worker: its log entry and history row keep
// their place before a message received right after it, and the row's SML
// cell becomes what a display text made at once gives.
TEST_F(TrafficViewsTest, ALargeSentMessageKeepsItsPlaceUntilItsTextIsMade)
{
    std::string array = "U4";
    for (int i = 0; i < 40000; ++i)
        array += " " + std::to_string(4000000000u - static_cast<unsigned>(i));
    const LOG_MSG_DATA sent = CSxFyTreeCommands::SentRecord("S6F1", "Trace", array);
    ASSERT_TRUE(sent.smlDisplayLater) << "made on a worker";
    RECV_MSG_DATA received;
    received.stream = 1;
    received.function = 13;
    received.smlText = "L:0";
    Raise(HINT_SEND_MSG, &sent);
    Raise(HINT_RECV_MSG, &received);

    CLogEditView* log = m_frame->LogView();
    CRecvSendHistoryView* history = m_frame->HistoryView();
    ASSERT_EQ(history->model()->rowCount(), 2) << "both rows are there at once";
    EXPECT_EQ(Cell(0, 1), QStringLiteral("S6F1"));
    EXPECT_EQ(Cell(1, 1), QStringLiteral("S1F13"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log->IsAppending() && !history->IsFilling(); },
                                30000));

    const QString text = log->toPlainText();
    const qsizetype sentAt = text.indexOf(QStringLiteral("  S6F1  S"));
    const qsizetype lastValueAt = text.indexOf(QStringLiteral("3999960001"));
    const qsizetype receivedAt = text.indexOf(QStringLiteral("  S1F13  R"));
    ASSERT_GE(sentAt, 0);
    EXPECT_LT(sentAt, lastValueAt);
    EXPECT_LT(lastValueAt, receivedAt);

    const LOG_MSG_DATA atOnce{"S6F1", "Trace", true, array, SmlDisplayText(array)};
    Raise(HINT_SEND_MSG, &atOnce);
    ASSERT_EQ(history->model()->rowCount(), 3);
    // A cell of a display text this large is made on a worker too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !history->IsFilling(); }, 30000));
    EXPECT_FALSE(Cell(2, 4).isEmpty());
    EXPECT_EQ(Cell(0, 4), Cell(2, 4));
    EXPECT_EQ(history->rowHeight(0), history->rowHeight(2));
    EXPECT_EQ(history->model()->data(history->model()->index(0, 4), Qt::ToolTipRole).toString(),
              Cell(2, 4));
}

// The window closes while a large sent message's display text is still
// being made and its log entry and history cell wait for it.
TEST_F(TrafficViewsTest, TheWindowClosesWhileASentMessagesTextIsMade)
{
    std::string array = "U4";
    for (int i = 0; i < 200000; ++i)
        array += " " + std::to_string(i);
    const LOG_MSG_DATA sent = CSxFyTreeCommands::SentRecord("S6F1", "Trace", array);
    Raise(HINT_SEND_MSG, &sent);
    EXPECT_TRUE(m_frame->HistoryView()->IsFilling());
    EXPECT_TRUE(m_frame->LogView()->IsAppending());
    m_app.ExitInstance();
}

TEST_F(TrafficViewsTest, OtherHintsWriteNothing)
{
    const QString before = m_frame->LogView()->toPlainText();
    for (const intptr_t code : {intptr_t{0}, intptr_t{5}})
        Raise(HINT_COMM_STATE, reinterpret_cast<const void*>(code));
    m_app.Document()->UpdateAllViews(nullptr, HINT_SHOW_SML, "U4 1");
    EXPECT_EQ(m_frame->LogView()->toPlainText(), before);
    EXPECT_EQ(m_frame->HistoryView()->model()->rowCount(), 0);
}

// The tooltip of a cell holding a long SML text stays on the screen: its
// first lines, each no wider than the screen, and "…" for the rest.
TEST_F(TrafficViewsTest, ALongCellsTooltipStaysOnTheScreen)
{
    std::string body = "L";
    for (int i = 0; i < 3000; ++i)
        body += " {A " + std::string(300, 'x') + "}";
    LOG_MSG_DATA sent;
    sent.sxfy = "S6F11";
    sent.name = "Event";
    sent.isSend = true;
    sent.smlText = body;
    Raise(HINT_SEND_MSG, &sent);

    CRecvSendHistoryView* history = m_frame->HistoryView();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !history->IsFilling(); }, 30000));
    history->horizontalScrollBar()->setValue(history->horizontalScrollBar()->maximum());
    const QRect cell = history->visualRect(history->model()->index(0, 4));
    const QPoint point(std::max(cell.left(), 0) + 10, 10);
    ASSERT_EQ(history->indexAt(point).column(), 4);
    QHelpEvent help(QEvent::ToolTip, point, history->viewport()->mapToGlobal(point));
    QApplication::sendEvent(history->viewport(), &help);

    QLabel* tip = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->inherits("QTipLabel") && window->isVisible())
                tip = qobject_cast<QLabel*>(window);
        }
        return tip != nullptr;
    }, 5000));
    const QRect screen = history->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(tip->frameGeometry()))
        << tip->frameGeometry().height() << " px high, " << tip->frameGeometry().width()
        << " px wide at " << tip->frameGeometry().y();
    EXPECT_TRUE(tip->text().startsWith(QStringLiteral("<L[3000] \n    <A[300] xxx")))
        << tip->text().left(60).toStdString();
    EXPECT_TRUE(tip->text().endsWith(QStringLiteral("\n…")));
    QToolTip::hideText();
}

// A received item of a quarter megabyte is one line of the SML text: the
// history's cell shows its start, cut and marked, so that neither the cell
// nor its tooltip lays out the whole line; the log holds every value.
TEST_F(TrafficViewsTest, AHugeItemsCellShowsItsStart)
{
    constexpr int kBytes = 250000;
    RECV_MSG_DATA received;
    received.stream = 6;
    received.function = 11;
    received.smlText = "B:" + std::to_string(kBytes);
    for (int i = 0; i < kBytes; ++i)
        received.smlText += " 0x1F";
    Raise(HINT_RECV_MSG, &received);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_frame->HistoryView()->IsFilling(); }, 30000));
    const QString cell = Cell(0, 4);
    EXPECT_EQ(cell.size(), static_cast<qsizetype>(LongLines::kLongLine) + 1);
    EXPECT_TRUE(cell.startsWith(QStringLiteral("<B[250000] 0x1F 0x1F"))) << cell.left(40).toStdString();
    EXPECT_TRUE(cell.endsWith(QStringLiteral("…")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_frame->LogView()->IsAppending(); }, 30000));
    EXPECT_EQ(m_frame->LogView()->toPlainText().count(QStringLiteral("0x1F")), kBytes);
}

// A cell is cut by lines as well as by characters, whatever the shape of the
// message, so that laying it out, measuring its row and painting it never
// grows with the message: many short lines, one long line with or without
// blanks, GBK lines and characters outside the BMP, each line read in its
// own encoding.
TEST_F(TrafficViewsTest, ACellIsCutByLinesAndByCharacters)
{
    const std::string gbkHello = "\xC4\xE3\xBA\xC3";  // 你好 in GBK
    const std::string emoji = "\xF0\x9F\x98\x80";     // U+1F600
    const auto repeat = [](const std::string& piece, int times) {
        std::string text;
        for (int i = 0; i < times; ++i)
            text += piece;
        return text;
    };
    const auto list = [](int count, const std::function<std::string(int)>& child) {
        std::string text = "L:" + std::to_string(count);
        for (int i = 0; i < count; ++i)
            text += " {" + child(i) + "}";
        return text;
    };
    struct Case
    {
        const char* what;
        std::string item;       // received item text
        QString firstLines;     // the cell's start
        qsizetype lines;        // of the cell, "…" included
        QString lastLine;
    };
    const QString hello = QString::fromUtf8("你好");
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    const std::vector<Case> cases = {
        {"many short lines (a nested list)",
         list(20000, [](int i) {
             return "L:3 {U4:1 " + std::to_string(i) +
                    "} {A:12 abcdefghijkl} {L:2 {B:1 0x02} {F8:1 1.5}}";
         }),
         QStringLiteral("<L[20000] \n\t<L[3] \n\t\t<U4[1] 0 >\n\t\t<A[12] abcdefghijkl >"),
         101, QStringLiteral("…")},
        {"an L of U4 items",
         list(100000, [](int i) { return "U4:1 " + std::to_string(4000000000u - i); }),
         QStringLiteral("<L[100000] \n\t<U4[1] 4000000000 >\n\t<U4[1] 3999999999 >"), 101,
         QStringLiteral("…")},
        {"GBK lines", list(50000, [&](int) { return "A:4 " + gbkHello; }),
         QStringLiteral("<L[50000] \n\t<A[4] %1 >\n\t<A[4] %1 >").arg(hello), 101,
         QStringLiteral("…")},
        {"one long line without blanks", "A:3000000 " + std::string(3000000, 'x'),
         QStringLiteral("<A[3000000] xxxxxxxx"), 1, QString()},
        {"one long line outside the BMP", "A:4000000 " + repeat(emoji, 1000000),
         QStringLiteral("<A[4000000] ") + smile + smile, 1, QString()},
        {"long GBK lines", list(30, [&](int) { return "A:400000 " + repeat(gbkHello, 100000); }),
         QStringLiteral("<L[30] \n\t<A[400000] ") + hello + hello, 11, QStringLiteral("…")},
    };
    CRecvSendHistoryView* history = m_frame->HistoryView();
    const int lineHeight = history->fontMetrics().lineSpacing();
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        RECV_MSG_DATA received;
        received.stream = 6;
        received.function = 11;
        received.smlDisplay = SmlDisplayText(c.item);
        history->OnUpdate(nullptr, HINT_RECV_MSG, &received);  // the log is not looked at
        ASSERT_TRUE(QTest::qWaitFor([&] { return !history->IsFilling(); }, 60000));
        const int row = static_cast<int>(i);
        const QString cell = Cell(row, 4);
        const QStringList lines = cell.split(QLatin1Char('\n'));
        EXPECT_TRUE(cell.startsWith(c.firstLines)) << cell.left(80).toStdString();
        EXPECT_EQ(lines.size(), c.lines) << cell.left(200).toStdString();
        EXPECT_LE(cell.size(), 10000 + 2);
        if (!c.lastLine.isEmpty()) {
            EXPECT_EQ(lines.back(), c.lastLine);
        }
        for (const QString& line : lines) {
            EXPECT_LE(line.size(), static_cast<qsizetype>(LongLines::kLongLine) + 1);
            EXPECT_FALSE(line.contains(QChar::ReplacementCharacter)) << line.left(40).toStdString();
            EXPECT_FALSE(!line.isEmpty() && line.back().isHighSurrogate());
        }
        EXPECT_LE(history->rowHeight(row), 2 * lines.size() * lineHeight);
    }
}

}  // namespace
