// The log pane: entries go after whatever the pane holds, each on a line of
// its own, and appending stays cheap however long the log grows.
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>
#include <gtest/gtest.h>

#include "morvane/app/CLogEntries.h"
#include "morvane/app/LongLines.h"
#include "morvane/ui/CLogEditView.h"
#include "morvane/ui/DisplayText.h"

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

// The received item text of a B item: byte i is i modulo 256.
std::string BinaryItem(int bytes)
{
    static const char* const kHex = "0123456789ABCDEF";
    std::string item = "B:" + std::to_string(bytes);
    for (int i = 0; i < bytes; ++i)
        item += std::string(" 0x") + kHex[i / 16 % 16] + kHex[i % 16];
    return item;
}

// An item of a megabyte is one line of its SML text, which the pane used
// to lay out and shape whole at every paint (seconds, and glyphs drawn over
// each other). It is shown in short lines, a few of them to a block, and the
// copy of the whole log joins back into every value in order.
TEST(LogEditView, AHugeItemIsShownInShortLinesAndCopiedWhole)
{
    CLogEditView log;
    log.resize(600, 300);
    log.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&log));
    constexpr int kBytes = 200000;
    const std::string entry = CLogEntries::MessageEntry(
        "2026/01/02  03:04:05.006", LOG_MSG_DATA{"S6F11", "S6F11", false, BinaryItem(kBytes), {}});
    log.AppendLine("first");
    log.AppendLine(entry);
    log.AppendLine("last");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log.IsAppending(); }, 30000));
    log.Painting().Flush();

    constexpr int kMostInABlock = 2000;
    int longest = 0;
    for (QTextBlock block = log.document()->begin(); block.isValid(); block = block.next()) {
        EXPECT_LE(block.length() - 1, kMostInABlock) << "block " << block.blockNumber();
        for (const QString& line : block.text().split(QChar::LineSeparator))
            longest = std::max(longest, static_cast<int>(line.size()));
    }
    EXPECT_LE(longest, static_cast<int>(LongLines::kPiece) + 1);
    EXPECT_GT(log.verticalScrollBar()->maximum(), 100);

    log.selectAll();
    log.copy();
    QString copied = QApplication::clipboard()->text();
    // Each inserted line break is followed by one tab and the blank before
    // the next value.
    EXPECT_GT(copied.count(QStringLiteral("\n\t ")), kBytes / 25);
    copied.replace(QStringLiteral("\n\t "), QStringLiteral(" "));
    EXPECT_EQ(copied, QStringLiteral("first\n") + DisplayLines(entry) + QStringLiteral("\nlast"));
}

// The entries of a log, each block's text in order.
QStringList Blocks(const CLogEditView& log)
{
    QStringList blocks;
    for (QTextBlock block = log.document()->begin(); block.isValid(); block = block.next())
        blocks.append(block.text());
    return blocks;
}

// The entries "first", a received item of `bytes` bytes and "last".
std::vector<std::string> AroundAHugeEntry(int bytes)
{
    return {"first",
            CLogEntries::MessageEntry("2026/01/02  03:04:05.006",
                                      LOG_MSG_DATA{"S6F11", "S6F11", false, BinaryItem(bytes), {}}),
            "last"};
}

// Appends each entry whole before the next.
void AppendEachWhole(CLogEditView& log, const std::vector<std::string>& entries)
{
    for (const std::string& entry : entries) {
        log.AppendLine(entry);
        log.FinishAppending();
    }
}

// A large entry would hold the window for seconds: it is appended over
// several turns of the event loop, a slice at a time, and the entries after
// it wait behind it. Once done, the log holds the very blocks and text that
// appending each entry whole gives.
TEST(LogEditView, ALargeEntryIsAppendedOverSeveralTurnsInOrder)
{
    const std::vector<std::string> entries = AroundAHugeEntry(300000);
    CLogEditView whole;
    AppendEachWhole(whole, entries);
    ASSERT_GT(whole.document()->characterCount(), 1000000);

    CLogEditView log;
    log.resize(600, 300);
    log.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&log));
    for (const std::string& entry : entries)
        log.AppendLine(entry);
    EXPECT_EQ(log.toPlainText(), QStringLiteral("first")) << "the large entry waited for a turn";
    // A turn appends a few hundred thousand characters at most.
    constexpr qsizetype kMostInATurn = 600000;
    qsizetype shown = log.document()->characterCount();
    qsizetype most = 0;
    for (int turn = 0; log.IsAppending() && turn < 1000000; ++turn) {
        QCoreApplication::processEvents();
        const qsizetype now = log.document()->characterCount();
        EXPECT_GE(now, shown) << "only appended";
        most = std::max(most, now - shown);
        shown = now;
    }
    EXPECT_FALSE(log.IsAppending());
    EXPECT_LE(most, kMostInATurn);
    EXPECT_EQ(Blocks(log), Blocks(whole));
    EXPECT_EQ(log.toPlainText(), whole.toPlainText());
}

// Ends the program when a step hangs for good (a loop inside one turn of
// the event loop that never ends), so that the test fails at once.
class HangWatch
{
public:
    HangWatch(const char* what, std::chrono::seconds longest)
        : m_thread([this, what, longest] {
              std::unique_lock lock(m_mutex);
              if (!m_done.wait_for(lock, longest, [this] { return m_finished; })) {
                  std::fprintf(stderr, "%s: still running after %lld s\n", what,
                               static_cast<long long>(longest.count()));
                  std::abort();
              }
          })
    {
    }
    ~HangWatch()
    {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_one();
        m_thread.join();
    }

private:
    std::mutex m_mutex;  // guards m_finished
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

// The received item text of an A item of `count` characters U+1F600.
std::string FacesItem(int count)
{
    std::string item = "A:" + std::to_string(count * 4) + " ";
    for (int i = 0; i < count; ++i)
        item += "\xF0\x9F\x98\x80";
    return item;
}

// Characters outside the BMP are surrogate pairs in the pane's text: a turn
// whose budget ran out just after a high surrogate once left the next slice
// a budget of one, which took nothing, and the window appended empty pieces
// for good. Entries of several lengths behind another move the slices'
// ends across the pairs (a longer heading moves every pair of the entry);
// each is appended whole within a bounded number of turns.
TEST(LogEditView, AnEntryOutsideTheBmpIsAppendedWhole)
{
    HangWatch watch("appending characters outside the BMP", std::chrono::seconds(90));
    for (const char* sxfy : {"S6F11", "S16F11", "S16F111", "S116F111"}) {
        SCOPED_TRACE(sxfy);
        const std::vector<std::string> entries = {
            "first",
            CLogEntries::MessageEntry("2026/01/02  03:04:05.006",
                                      LOG_MSG_DATA{sxfy, sxfy, false, FacesItem(300000), {}}),
            "last"};
        CLogEditView whole;
        AppendEachWhole(whole, entries);

        CLogEditView log;
        for (const std::string& entry : entries)
            log.AppendLine(entry);
        constexpr int kMostTurns = 100000;
        int turns = 0;
        for (; log.IsAppending() && turns < kMostTurns; ++turns)
            QCoreApplication::processEvents();
        EXPECT_LT(turns, kMostTurns);
        EXPECT_EQ(log.toPlainText(), whole.toPlainText());
    }
}

// Whatever the user does that changes the text or selects all of it first
// appends every waiting entry: the copy is whole, typed text goes after the
// whole log; a pane that goes away with entries waiting just goes.
TEST(LogEditView, WaitingEntriesAreAppendedBeforeTheUserActs)
{
    const std::vector<std::string> entries = AroundAHugeEntry(100000);
    CLogEditView whole;
    AppendEachWhole(whole, entries);
    const QString all = whole.toPlainText();

    const struct
    {
        const char* what;
        std::function<void(CLogEditView&)> act;
        QString expected;
    } actions[] = {
        {"Ctrl+A, Ctrl+C",
         [](CLogEditView& log) {
             QTest::keyClick(&log, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClick(&log, Qt::Key_C, Qt::ControlModifier);
             EXPECT_EQ(QApplication::clipboard()->text(), log.toPlainText());
         },
         all},
        {"typing at the end",
         [](CLogEditView& log) {
             QTest::keyClick(&log, Qt::Key_End, Qt::ControlModifier);
             QTest::keyClicks(&log, QStringLiteral("typed"));
         },
         all + QStringLiteral("typed")},
    };
    for (const auto& action : actions) {
        SCOPED_TRACE(action.what);
        CLogEditView log;
        log.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&log));
        log.setFocus();
        for (const std::string& entry : entries)
            log.AppendLine(entry);
        ASSERT_TRUE(log.IsAppending());
        action.act(log);
        EXPECT_FALSE(log.IsAppending());
        EXPECT_EQ(log.toPlainText(), action.expected);
        QCoreApplication::processEvents();
        EXPECT_EQ(log.toPlainText(), action.expected) << "nothing came after";
    }

    auto gone = std::make_unique<CLogEditView>();
    for (const std::string& entry : entries)
        gone->AppendLine(entry);
    QCoreApplication::processEvents();
    gone.reset();
    QCoreApplication::processEvents();
}

// The copy holds the text as it was at Ctrl+C, though it is made only when
// read: entries appended afterwards are not in it, and what the user then
// types or deletes does not change it.
TEST(LogEditView, ACopyHoldsTheTextAsCopied)
{
    CLogEditView log;
    log.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&log));
    log.setFocus();
    log.AppendLine("first");
    QTest::keyClick(&log, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&log, Qt::Key_C, Qt::ControlModifier);
    log.AppendLine("second");
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("first"));

    const struct
    {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"typing over the selection", [&] { QTest::keyClicks(&log, QStringLiteral("typed")); }},
        {"Delete", [&] { QTest::keyClick(&log, Qt::Key_Delete); }},
        {"Backspace", [&] { QTest::keyClick(&log, Qt::Key_Backspace); }},
        {"Ctrl+V", [&] { QTest::keyClick(&log, Qt::Key_V, Qt::ControlModifier); }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        log.clear();
        log.AppendLine("first");
        log.AppendLine("second");
        QTest::keyClick(&log, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&log, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(&log, Qt::Key_Home, Qt::ShiftModifier);  // selects to the line start
        change.change();
        EXPECT_NE(log.toPlainText(), QStringLiteral("first\nsecond"));
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("first\nsecond"));
    }
}

}  // namespace
