// The log pane: entries go after whatever the pane holds, each on a line of
// its own, and appending stays cheap however long the log grows.
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTest>
#include <gtest/gtest.h>

#include "morvane/ui/CLogEditView.h"

namespace {

TEST(LogEditView, EntriesFollowWhateverThePaneHolds)
{
    CLogEditView log;
    log.AppendLine("first");
    EXPECT_EQ(log.toPlainText(), QStringLiteral("first"));
    log.AppendLine("S1F13\r\n<L [0] >\r\n.");
    EXPECT_EQ(log.toPlainText(), QStringLiteral("first\nS1F13\n<L [0] >\n."));

    // Typed text stays; the next entry starts on a line after it.
    log.moveCursor(QTextCursor::End);
    log.insertPlainText(QStringLiteral(" typed"));
    log.AppendLine("next");
    EXPECT_EQ(log.toPlainText(), QStringLiteral("first\nS1F13\n<L [0] >\n. typed\nnext"));

    // Into an emptied pane the entry goes without a line break in front.
    log.clear();
    log.AppendLine("again");
    EXPECT_EQ(log.toPlainText(), QStringLiteral("again"));
}

TEST(LogEditView, IsAPlainEditableLogWithoutWrap)
{
    CLogEditView log;
    EXPECT_FALSE(log.isReadOnly());
    EXPECT_EQ(log.lineWrapMode(), QPlainTextEdit::NoWrap);
}

// Copying offers plain text only: the pane's default also offers HTML and
// Markdown, made from the whole selection when anyone asks, which for a long
// log held the window thread for many seconds.
TEST(LogEditView, CopiesPlainTextOnly)
{
    CLogEditView log;
    log.AppendLine("first");
    log.AppendLine("S1F13  S\r\n<L [1]\r\n\t<A [2] ab >\r\n>\r\n.");
    log.selectAll();
    log.copy();
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->formats().join(QLatin1Char(' ')).toStdString(), "text/plain");
    EXPECT_EQ(copied->text(), QStringLiteral("first\nS1F13  S\n<L [1]\n\t<A [2] ab >\n>\n."));

    // A part of a line, as selected.
    QTextCursor part = log.textCursor();
    part.setPosition(1);
    part.setPosition(4, QTextCursor::KeepAnchor);
    log.setTextCursor(part);
    log.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("irs"));
}

// Alt+Backspace undoes, as Ctrl+Z does, also where the platform's keys
// (those of X11, for one) bind it to nothing.
TEST(LogEditView, AltBackspaceUndoesWhatWasTyped)
{
    CLogEditView log;
    log.AppendLine("entry");
    log.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&log));
    log.setFocus();
    log.moveCursor(QTextCursor::End);
    QTest::keyClicks(&log, QStringLiteral(" typed"));
    ASSERT_EQ(log.toPlainText(), QStringLiteral("entry typed"));
    QTest::keyClick(&log, Qt::Key_Backspace, Qt::AltModifier);
    EXPECT_EQ(log.toPlainText(), QStringLiteral("entry"));
    QTest::keyClick(&log, Qt::Key_Backspace);  // plain Backspace still deletes
    EXPECT_EQ(log.toPlainText(), QStringLiteral("entr"));
}

TEST(LogEditView, KeepsTheLastEntryInView)
{
    CLogEditView log;
    log.resize(400, 200);
    log.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&log));
    for (int i = 0; i < 200; ++i)
        log.AppendLine("entry " + std::to_string(i) + "\r\n<L [0] >\r\n.");
    QScrollBar* bar = log.verticalScrollBar();
    // Scrolled when the pane is next painted, within the throttle's interval.
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.updatesEnabled(); }, 5000));
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    const auto bottomEntry = [&] {
        return log.cursorForPosition(QPoint(4, log.viewport()->height() - 8)).block().text();
    };
    EXPECT_TRUE(bottomEntry().startsWith(QStringLiteral("entry 199"))) << bottomEntry().toStdString();
    // The user's scrolling is overridden by the next entry only.
    bar->setValue(0);
    log.AppendLine("last");
    log.Painting().Flush();
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(bottomEntry(), QStringLiteral("last"));
}

// Appending touches only the end of the text: the last entries of a long log
// cost about what the first did. A pane that rewrote its whole text per
// entry would be hundreds of times slower by the end.
TEST(LogEditView, AppendingStaysCheapAsTheLogGrows)
{
    CLogEditView log;
    log.resize(600, 300);
    log.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&log));
    const std::string entry = "2026/01/02  03:04:05.006  S6F11  R\r\n<L [2] \r\n\t<U4 [1] 1 >\r\n"
                              "\t<A [3] abc >\r\n>\r\n.";
    constexpr int kBatch = 1000;
    constexpr int kEntries = 20000;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kBatch; ++i)
        log.AppendLine(entry);
    const qint64 first = timer.elapsed();
    for (int i = kBatch; i < kEntries - kBatch; ++i)
        log.AppendLine(entry);
    timer.restart();
    for (int i = 0; i < kBatch; ++i)
        log.AppendLine(entry);
    const qint64 last = timer.elapsed();
    // One block per entry, its lines split by line separators.
    EXPECT_EQ(log.blockCount(), kEntries);
    EXPECT_EQ(log.toPlainText().count(QLatin1Char('\n')), kEntries * 6 - 1);
    EXPECT_LE(last, first * 4 + 250) << "first " << first << " ms, last " << last << " ms";
}

}  // namespace
