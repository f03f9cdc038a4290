// The log pane: entries go after whatever the pane holds, each on a line of
// its own, and appending stays cheap however long the log grows.
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>
#include <gtest/gtest.h>

#include "morvane/app/CLogEntries.h"
#include "morvane/app/LongLines.h"
#include "morvane/app/SharedTextFuture.h"
#include "morvane/app/ViewHints.h"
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
// each is appended whole within a generous time.
TEST(LogEditView, AnEntryOutsideTheBmpIsAppendedWhole)
{
    HangWatch watch("appending characters outside the BMP", std::chrono::seconds(100));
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
        EXPECT_TRUE(QTest::qWaitFor([&] { return !log.IsAppending(); }, 60000));
        EXPECT_TRUE(log.toPlainText() == whole.toPlainText());
    }
}

// A display text that a worker makes only once the test lets it (a large
// sent message's, still being made); let go at the latest after `longest`,
// so that a window that waits for it is held that long, not for ever.
class HeldDisplayText
{
public:
    HeldDisplayText(std::string text, std::chrono::seconds longest)
        : m_released(m_release.get_future().share())
        , m_timeout([this, longest] {
              std::unique_lock lock(m_mutex);
              m_changed.wait_for(lock, longest, [this] { return m_letGo; });
              LetGoLocked();
          })
    {
        m_later = SharedTextFuture::Start([released = m_released, text = std::move(text)] {
            released.wait();
            return text;
        });
    }
    ~HeldDisplayText()
    {
        LetGo();
        m_timeout.join();
    }
    const SharedTextFuture& Later() const { return m_later; }
    void LetGo()
    {
        std::lock_guard lock(m_mutex);
        LetGoLocked();
        m_changed.notify_all();
    }

private:
    void LetGoLocked()
    {
        if (!m_letGo)
            m_release.set_value();
        m_letGo = true;
    }

    std::mutex m_mutex;  // guards m_letGo and the promise
    std::condition_variable m_changed;
    bool m_letGo = false;
    std::promise<void> m_release;
    std::shared_future<void> m_released;
    SharedTextFuture m_later;
    std::thread m_timeout;
};

// The log's text with each time text as "T": entries made from hints carry
// the time they came.
std::string WithoutTimes(const QString& text)
{
    static const QRegularExpression time(
        QStringLiteral("\\d{4}/\\d\\d/\\d\\d  \\d\\d:\\d\\d:\\d\\d\\.\\d{3}"));
    return QString(text).replace(time, QStringLiteral("T")).toStdString();
}

// The user never waits for the entries still to come, nor for the worker
// that makes one: each action takes effect at once, while the entries still
// wait; once they are in, the log reads as if they had come before the
// action. Before, Ctrl+A and every key that changes the text first appended
// all that waited, waiting on the window thread for the worker meanwhile.
TEST(LogEditView, TheUserNeverWaitsForTheEntriesToCome)
{
    const auto entry = [](const std::string& display) {
        return CLogEntries::MessageEntry("2026/01/02  03:04:05.006",
                                         LOG_MSG_DATA{"S6F1", "Trace", true, "", display, {}});
    };
    const std::string display = "<U4[1] 7 >";
    CLogEditView whole;
    AppendEachWhole(whole, {"first", entry(display), "last"});
    const QString all = whole.toPlainText();

    const auto endThenType = [](const QString& typed) {
        return [typed](CLogEditView& log) {
            QTest::keyClick(&log, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClicks(&log, typed);
        };
    };
    const struct
    {
        const char* what;
        std::function<void(CLogEditView&)> act;
        QString shownAtOnce;
        QString expected;
        QString copied;  // the clipboard afterwards
    } actions[] = {
        {"a letter typed at the end", endThenType(QStringLiteral("x")), QStringLiteral("firstx"),
         all + QStringLiteral("x"), {}},
        {"typed at the start",
         [](CLogEditView& log) {
             QTest::keyClick(&log, Qt::Key_Home, Qt::ControlModifier);
             QTest::keyClicks(&log, QStringLiteral("y"));
         },
         QStringLiteral("yfirst"), QStringLiteral("y") + all, {}},
        {"Ctrl+A, Ctrl+C",
         [](CLogEditView& log) {
             QTest::keyClick(&log, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClick(&log, Qt::Key_C, Qt::ControlModifier);
         },
         QStringLiteral("first"), all, QStringLiteral("first")},
        {"Ctrl+A, Delete",
         [](CLogEditView& log) {
             QTest::keyClick(&log, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClick(&log, Qt::Key_Delete);
         },
         QString(), all.mid(QStringLiteral("first\n").size()), {}},
        {"Ctrl+V at the end",
         [](CLogEditView& log) {
             QApplication::clipboard()->setText(QStringLiteral("pasted"));
             QTest::keyClick(&log, Qt::Key_End, Qt::ControlModifier);
             QTest::keyClick(&log, Qt::Key_V, Qt::ControlModifier);
         },
         QStringLiteral("firstpasted"), all + QStringLiteral("pasted"), QStringLiteral("pasted")},
        {"Page Up", [](CLogEditView& log) { QTest::keyClick(&log, Qt::Key_PageUp); },
         QStringLiteral("first"), all, {}},
    };
    for (const auto& action : actions) {
        SCOPED_TRACE(action.what);
        QApplication::clipboard()->clear();
        CLogEditView log;
        log.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&log));
        log.setFocus();
        HeldDisplayText held(display, std::chrono::seconds(3));
        log.AppendLine("first");
        const LOG_MSG_DATA sent{"S6F1", "Trace", true, "", {}, held.Later()};
        log.OnUpdate(nullptr, HINT_SEND_MSG, &sent);
        log.AppendLine("last");
        ASSERT_TRUE(log.IsAppending());

        QElapsedTimer timer;
        timer.start();
        action.act(log);
        EXPECT_LT(timer.elapsed(), 1000) << "the action waited for the worker";
        EXPECT_TRUE(log.IsAppending());
        EXPECT_EQ(log.toPlainText().toStdString(), action.shownAtOnce.toStdString());

        held.LetGo();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !log.IsAppending(); }, 10000));
        EXPECT_EQ(WithoutTimes(log.toPlainText()), WithoutTimes(action.expected));
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(), action.copied.toStdString());
    }

    // A pane that goes away with entries waiting just goes.
    auto gone = std::make_unique<CLogEditView>();
    for (const std::string& line : AroundAHugeEntry(100000))
        gone->AppendLine(line);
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

// A copy is read when someone pastes it, maybe after the log, or the whole
// program, has gone (a clipboard manager reads it then): it holds the text
// as copied all the same. It was made from the log only when read, and read
// nothing once the log had gone.
TEST(LogEditView, ACopyOutlivesTheLog)
{
    const std::vector<std::string> large = AroundAHugeEntry(100000);
    CLogEditView whole;
    AppendEachWhole(whole, large);
    const struct
    {
        const char* what;
        std::vector<std::string> entries;
        std::function<void(CLogEditView&)> select;
        QString expected;
    } cases[] = {
        {"the whole log", {"first", "S1F13  S\r\n<L[0] \r\n>\r\n."},
         [](CLogEditView& log) { QTest::keyClick(&log, Qt::Key_A, Qt::ControlModifier); },
         QStringLiteral("first\nS1F13  S\n<L[0] \n>\n.")},
        {"a part of a line", {"first", "second"},
         [](CLogEditView& log) {
             QTextCursor part = log.textCursor();
             part.setPosition(7);
             part.setPosition(10, QTextCursor::KeepAnchor);
             log.setTextCursor(part);
         },
         QStringLiteral("eco")},
        {"a large entry", large,
         [](CLogEditView& log) { QTest::keyClick(&log, Qt::Key_A, Qt::ControlModifier); },
         whole.toPlainText()},
        {"what the user typed",
         {"first"},
         [](CLogEditView& log) {
             QTest::keyClick(&log, Qt::Key_End, Qt::ControlModifier);
             QTest::keyClicks(&log, QStringLiteral(" typed "));
             log.insertPlainText(QString::fromUtf8("\xC3\xA9\xF0\x9F\x98\x80"));  // as an input method
             QTest::keyClick(&log, Qt::Key_A, Qt::ControlModifier);
         },
         QString::fromUtf8("first typed \xC3\xA9\xF0\x9F\x98\x80")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QApplication::clipboard()->clear();
        auto log = std::make_unique<CLogEditView>();
        log->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(log.get()));
        log->setFocus();
        AppendEachWhole(*log, c.entries);
        c.select(*log);
        QTest::keyClick(log.get(), Qt::Key_C, Qt::ControlModifier);
        log.reset();
        QCoreApplication::processEvents();
        const QString pasted = QApplication::clipboard()->text();
        EXPECT_EQ(pasted.size(), c.expected.size());
        EXPECT_TRUE(pasted == c.expected) << pasted.left(80).toStdString();
    }
}

// The copy is taken from the log's own copy text, which follows every way
// the pane's text changes: after each change below, a copy of the whole
// log reads what the pane shows.
TEST(LogEditView, TheCopyFollowsEveryChangeOfThePane)
{
    CLogEditView log;
    log.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&log));
    log.setFocus();
    const struct
    {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"entries", [&] { AppendEachWhole(log, {"first", "S1F1  R\r\n<L[0] \r\n>\r\n."}); }},
        {"typed at the end",
         [&] {
             QTest::keyClick(&log, Qt::Key_End, Qt::ControlModifier);
             QTest::keyClicks(&log, QStringLiteral(" abc"));
         }},
        {"Return typed", [&] { QTest::keyClick(&log, Qt::Key_Return); }},
        {"typed in the middle",
         [&] {
             QTextCursor at = log.textCursor();
             at.setPosition(3);
             log.setTextCursor(at);
             QTest::keyClicks(&log, QStringLiteral("XY"));
         }},
        {"Backspace", [&] { QTest::keyClick(&log, Qt::Key_Backspace); }},
        {"Delete of a selection",
         [&] {
             QTextCursor at = log.textCursor();
             at.setPosition(1);
             at.setPosition(9, QTextCursor::KeepAnchor);
             log.setTextCursor(at);
             QTest::keyClick(&log, Qt::Key_Delete);
         }},
        {"undo", [&] { log.undo(); }},
        {"redo", [&] { log.redo(); }},
        {"a paste of lines",
         [&] {
             QApplication::clipboard()->setText(QString::fromUtf8("one\ntwo \xE4\xB8\xAD\xF0\x9F\x98\x80"));
             QTest::keyClick(&log, Qt::Key_V, Qt::ControlModifier);
         }},
        {"a large entry", [&] { AppendEachWhole(log, AroundAHugeEntry(50000)); }},
        {"everything replaced",
         [&] {
             QTest::keyClick(&log, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(&log, QStringLiteral("new"));
         }},
        {"undone: the large text put back, read a turn at a time",
         [&] {
             QTest::keyClick(&log, Qt::Key_Z, Qt::ControlModifier);
             QTest::keyClicks(&log, QStringLiteral("z"));
             for (int turn = 0; turn < 3; ++turn)
                 QCoreApplication::processEvents();
         }},
        {"undone again, copied at once",
         [&] {
             QTest::keyClick(&log, Qt::Key_Z, Qt::ControlModifier);
             QTest::keyClick(&log, Qt::Key_Z, Qt::ControlModifier);
             QTest::keyClick(&log, Qt::Key_Y, Qt::ControlModifier);
         }},
        {"cleared", [&] { log.clear(); }},
        {"an entry into the emptied pane", [&] { AppendEachWhole(log, {"again"}); }},
        {"text set whole", [&] { log.setPlainText(QStringLiteral("set\nwhole")); }},
        {"an entry after it", [&] { AppendEachWhole(log, {"after"}); }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        change.change();
        const QString shown = log.toPlainText();
        QApplication::clipboard()->clear();  // an empty pane copies nothing
        QTest::keyClick(&log, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&log, Qt::Key_C, Qt::ControlModifier);
        const QString copied = QApplication::clipboard()->text();
        EXPECT_EQ(copied.size(), shown.size());
        EXPECT_TRUE(copied == shown) << copied.left(80).toStdString() << " | "
                                     << shown.left(80).toStdString();
        QTest::keyClick(&log, Qt::Key_End, Qt::ControlModifier);
    }
    EXPECT_EQ(log.toPlainText(), QStringLiteral("set\nwhole\nafter"));
}

// The received item texts of every shape of large message a user meets.
struct Shape
{
    const char* what;
    std::string item;
};

std::vector<Shape> LargeShapes()
{
    std::string letter = "A:300000 " + std::string(300000, 'x');
    std::string u4 = "L:30000";
    for (int i = 0; i < 30000; ++i)
        u4 += " {U4:1 " + std::to_string(4000000000u - static_cast<unsigned>(i) * 7919u) + " }";
    std::string nested = "L:5000";
    for (int i = 0; i < 5000; ++i)
        nested += " {L:3 {U4:1 " + std::to_string(i) +
                  " } {A:12 abcdefghijkl} {L:2 {B:2 0x01 0x02} {F8:1 1.500000 }}}";
    std::string gbk = "L:5000";
    const std::string chinese = "\xC4\xE3\xBA\xC3\xD6\xD0\xCE\xC4";  // 你好中文 in GBK
    for (int i = 0; i < 5000; ++i)
        gbk += " {A:40 {" + chinese + chinese + chinese + chinese + chinese + "}}";
    return {{"a B item with blanks", BinaryItem(100000)},
            {"an A item of one letter", std::move(letter)},
            {"an A item outside the BMP", FacesItem(100000)},
            {"an L of U4 items", std::move(u4)},
            {"a nested list", std::move(nested)},
            {"GBK texts of many lines", std::move(gbk)}};
}

// Every shape of large message is shown whole, in lines the pane can draw
// and blocks it can lay out, copied as shown, and the user's keys answer at
// once after it.
TEST(LogEditView, EveryShapeOfLargeMessageIsShownAndCopiedWhole)
{
    HangWatch watch("appending every shape", std::chrono::seconds(110));
    for (const Shape& shape : LargeShapes()) {
        SCOPED_TRACE(shape.what);
        const std::string entry = CLogEntries::MessageEntry(
            "2026/01/02  03:04:05.006", LOG_MSG_DATA{"S6F11", "S6F11", false, shape.item, {}});
        const QString expected =
            QStringLiteral("first\n") +
            QString::fromStdU16String(LongLines::Break(DisplayLines(entry).toStdU16String()));

        CLogEditView log;
        log.resize(600, 300);
        log.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&log));
        log.setFocus();
        log.AppendLine("first");
        log.AppendLine(entry);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !log.IsAppending(); }, 60000));
        log.Painting().Flush();

        EXPECT_TRUE(log.toPlainText() == expected) << log.toPlainText().size() << " characters of "
                                                    << expected.size();
        for (QTextBlock block = log.document()->begin(); block.isValid(); block = block.next()) {
            const QStringList lines = block.text().split(QChar::LineSeparator);
            EXPECT_TRUE(block.length() - 1 <= 2000 || lines.size() == 1) << block.blockNumber();
            for (const QString& line : lines)
                ASSERT_LE(line.size(), static_cast<qsizetype>(LongLines::kPiece) + 8)
                    << block.blockNumber();
        }

        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(&log, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&log, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(&log, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(&log, Qt::Key_X);
        EXPECT_LT(timer.elapsed(), 2000);
        EXPECT_TRUE(log.toPlainText().endsWith(QStringLiteral(".x")));
        const QString copied = QApplication::clipboard()->text();
        EXPECT_TRUE(copied == expected) << copied.size() << " characters copied of "
                                        << expected.size();
    }
}

}  // namespace
