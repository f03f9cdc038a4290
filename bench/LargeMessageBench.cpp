// Morvane's log and history with large messages: the real main window on
// Qt's offscreen platform receives an S6F11 holding one B item of 8 MiB and
// sends a U4 array of 8 MiB (2,097,152 values), as the message tree hands
// them to the other views. Then the window must still answer: each case is
// timed from the user's action until the window thread has nothing left to
// do, and counts only when what it shows was painted meanwhile.
//
// Cases: the log painted again whole (as when a dialog over it closes); a
// dialog shown over the log; the main menu opened; scrolling the log to the
// top, by a page, to the middle, to the bottom and sideways; Ctrl+A; Ctrl+C
// until the clipboard holds the whole log (checked: every value of both
// messages); the history painted again and its tooltip on the large row.
// Every case runs kRepeats times; its median is judged against its target,
// the slowest run is printed beside it. The arrival of each message is
// printed for information, and judged by the window thread's longest busy
// stretch meanwhile (a timer's longest gap): the received message comes as
// Kest hands it over, from an engine thread through the callback bridge; the
// sent one as the message tree hands it to the other views. Last, the
// resident memory the two messages added against the characters the log
// shows.
//
// Exits 1 when the run fails and 2 when a target is missed. Options:
// --bytes=N (default 8388608), the size of each message's item.

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/wrapper/CommonWrapper.h"
#include "morvane/app/CMorvaneDoc.h"
#include "morvane/app/CSxFyTreeCommands.h"
#include "morvane/app/MorvaneIds.h"
#include "morvane/app/LOG_MSG_DATA.h"
#include "morvane/app/RECV_MSG_DATA.h"
#include "morvane/app/ViewHints.h"
#include "morvane/ui/CLogEditView.h"
#include "morvane/ui/CMainFrame.h"
#include "morvane/ui/CMorvaneApp.h"
#include "morvane/ui/CRecvSendHistoryView.h"
#include "morvane/ui/CSxFyTreeView.h"
#include "tests/support/ResidentBytes.h"
#include "WindowBench.h"

namespace {

constexpr int kRepeats = 5;
constexpr double kAnswerTargetMs = 100.0;
constexpr double kMemoryTarget = 4.0;  // resident growth over the log's text, in bytes

// The received item text of a B item of `bytes` bytes.
std::string ReceivedBinary(size_t bytes)
{
    static const char* const kHex = "0123456789ABCDEF";
    std::string text = "B:" + std::to_string(bytes);
    text.reserve(text.size() + bytes * 5);
    uint32_t value = 7;
    for (size_t i = 0; i < bytes; ++i) {
        value = value * 1103515245u + 12345u;
        const unsigned byte = (value >> 16) & 0xFF;
        text += " 0x";
        text += kHex[byte >> 4];
        text += kHex[byte & 15];
    }
    return text;
}

// The item list text of a U4 array of `count` values of every width.
std::string SentArray(size_t count)
{
    std::string text = "U4";
    text.reserve(count * 8);
    uint32_t value = 12345;
    for (size_t i = 0; i < count; ++i) {
        value = value * 1103515245u + 12345u;
        text += ' ';
        text += std::to_string(value >> (i % 4 * 8));
    }
    return text;
}

// Counts the whitespace-separated words of a text that start with `prefix`.
size_t CountWords(const QString& text, QStringView prefix)
{
    size_t count = 0;
    const qsizetype size = text.size();
    const QChar* data = text.constData();
    for (qsizetype i = 0; i < size; ++i) {
        if (data[i].isSpace() || (i > 0 && !data[i - 1].isSpace()))
            continue;
        count += QStringView(data + i, std::min(prefix.size(), size - i)) == prefix;
    }
    return count;
}

class LargeMessageBench
{
public:
    explicit LargeMessageBench(size_t bytes) : m_bytes(bytes) {}

    bool Run()
    {
        if (!m_app.InitInstance(true))
            return Fail("the main window did not start");
        m_app.MainFrame()->resize(1400, 900);
        Drain();
        m_residentBefore = ResidentBytes();
        if (!Arrive() || !Look())
            return false;
        Drain();
        m_residentAfter = ResidentBytes();
        return true;
    }

    void Print() const
    {
        std::printf("received B item of %zu bytes in %.0f ms; sent U4 array of %zu values in "
                    "%.0f ms (arrival, for information)\n",
                    m_bytes, m_receiveMs, m_bytes / 4, m_sendMs);
        std::printf("the copied log read from the clipboard (as a paste does) in %.0f ms (for "
                    "information)\n",
                    m_readCopyMs);
    }

    std::vector<const Case*> Cases() const
    {
        return {&m_receiveGap, &m_sendGap, &m_repaint, &m_dialog, &m_menu,   &m_top,     &m_page,    &m_middle,
                &m_bottom,  &m_sideways, &m_selectAll, &m_copy, &m_history, &m_toolTip};
    }

    // Resident growth over the bytes of the log's text (two per character).
    double MemoryRatio() const
    {
        return static_cast<double>(m_residentAfter - m_residentBefore) /
               (2.0 * static_cast<double>(m_logChars));
    }
    long ResidentGrowth() const { return m_residentAfter - m_residentBefore; }
    qsizetype LogChars() const { return m_logChars; }

private:
    CLogEditView& Log() const { return *m_app.MainFrame()->LogView(); }
    CRecvSendHistoryView& History() const { return *m_app.MainFrame()->HistoryView(); }

    bool Arrive()
    {
        CMorvaneDoc& document = *m_app.Document();
        CMessageTreeWindow& window = *m_app.MainFrame()->TreeView()->Commands().Window();
        QElapsedTimer timer;
        {
            // Kest's message list text of an S6F11 W.
            const std::string list = ListJoin(std::vector<std::string>{
                "6", "11", "1", "1", "00000000000000000000", ReceivedBinary(m_bytes)});
            std::atomic<bool> handed{false};
            timer.start();
            std::thread engine;
            m_receiveGap.ms.push_back(LongestGap(
                [&] {
                    engine = std::thread([&] {
                        window.Deliver(WM_SECS_RECEIVE, nullptr, list.c_str());
                        handed = true;
                    });
                },
                [&] { return handed.load() && !Log().IsAppending(); }));
            engine.join();
            Log().Painting().Flush();
            Drain();
            m_receiveMs = MsSince(timer);
        }
        {
            std::string array = SentArray(m_bytes / 4);
            bool done = false;
            timer.start();
            m_sendGap.ms.push_back(LongestGap(
                [&] {
                    QTimer::singleShot(0, [&] {
                        // As the message tree hands a sent message on.
                        const LOG_MSG_DATA sent =
                            CSxFyTreeCommands::SentRecord("S6F1", "Trace", std::move(array));
                        document.UpdateAllViews(nullptr, HINT_SEND_MSG, &sent);
                        done = true;
                    });
                },
                [&] { return done && !Log().IsAppending() && !History().IsFilling(); }));
            Log().Painting().Flush();
            Drain();
            m_sendMs = MsSince(timer);
        }
        m_logChars = Log().document()->characterCount();
        return true;
    }

    // The longest the window thread went without reaching its event loop
    // (a 1 ms timer's longest gap), from `start` until `finished` holds and
    // nothing is left to do.
    static double LongestGap(const std::function<void()>& start,
                             const std::function<bool()>& finished)
    {
        QElapsedTimer clock;
        double last = 0;
        double longest = 0;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const double now = MsSince(clock);
            longest = std::max(longest, now - last);
            last = now;
        });
        clock.start();
        tick.start();
        start();
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        int idle = 0;
        while (idle < 20) {
            dispatcher->processEvents(QEventLoop::WaitForMoreEvents);
            idle = finished() ? idle + 1 : 0;
        }
        return std::max(longest, MsSince(clock) - last);
    }

    bool Time(Case* into, QWidget* shown, const std::function<void()>& action)
    {
        Drain();
        m_paints.Watch(shown);
        QElapsedTimer timer;
        timer.start();
        action();
        Drain();
        const double ms = MsSince(timer);
        if (m_paints.Stop() == 0)
            return Fail(into->what + ": nothing was painted");
        into->ms.push_back(ms);
        return true;
    }

    bool Look()
    {
        CLogEditView& log = Log();
        QScrollBar* vertical = log.verticalScrollBar();
        QScrollBar* horizontal = log.horizontalScrollBar();
        QMenu* menu = m_app.MainFrame()->menuBar()->actions().front()->menu();
        for (int i = 0; i < kRepeats; ++i) {
            bool ok = Time(&m_repaint, log.viewport(), [&] { log.viewport()->repaint(); });
            QDialog dialog(m_app.MainFrame());
            dialog.setGeometry(QRect(log.mapToGlobal(QPoint(40, 40)), QSize(500, 300)));
            ok = ok && Time(&m_dialog, &dialog, [&] { dialog.show(); });
            dialog.hide();
            ok = ok && Time(&m_menu, menu, [&] { menu->popup(log.mapToGlobal(QPoint(0, 0))); });
            menu->hide();
            ok = ok && Time(&m_top, log.viewport(), [&] { Scroll(vertical, 0); });
            ok = ok && Time(&m_page, log.viewport(),
                            [&] {
                                QTest::keyClick(&log, Qt::Key_PageDown);
                                log.viewport()->update();
                            });
            ok = ok && Time(&m_middle, log.viewport(),
                            [&] { Scroll(vertical, vertical->maximum() / 2); });
            ok = ok && Time(&m_sideways, log.viewport(),
                            [&] { Scroll(horizontal, horizontal->value() == 0 ? 200 : 0); });
            ok = ok && Time(&m_bottom, log.viewport(),
                            [&] { Scroll(vertical, vertical->maximum()); });
            ok = ok && Time(&m_selectAll, log.viewport(),
                            [&] { QTest::keyClick(&log, Qt::Key_A, Qt::ControlModifier); });
            QApplication::clipboard()->clear();
            ok = ok && Time(&m_copy, log.viewport(), [&] {
                QTest::keyClick(&log, Qt::Key_C, Qt::ControlModifier);
                log.viewport()->update();  // the copy itself paints nothing
            });
            if (!ok)
                return false;
            if (i == 0 && !CopiedEverything())
                return false;
            QApplication::clipboard()->clear();
            QTextCursor none = log.textCursor();
            none.clearSelection();
            log.setTextCursor(none);
            ok = Time(&m_history, History().viewport(), [&] { History().viewport()->repaint(); });
            ok = ok && Time(&m_toolTip, History().viewport(), [&] { ShowToolTip(); });
            QToolTip::hideText();
            if (!ok)
                return false;
        }
        return true;
    }

    // Scrolls the log; a log too short to scroll is painted again all the
    // same, so that the case measures what the user then sees.
    void Scroll(QScrollBar* bar, int value)
    {
        if (bar->value() == std::clamp(value, bar->minimum(), bar->maximum()))
            Log().viewport()->update();
        bar->setValue(value);
    }

    // The history's tooltip over the SML cell of the received message's row.
    void ShowToolTip()
    {
        CRecvSendHistoryView& history = History();
        const QModelIndex sml = history.model()->index(0, 4);
        history.scrollTo(sml);
        const QPoint at = history.visualRect(sml).topLeft() + QPoint(20, 8);
        QHelpEvent help(QEvent::ToolTip, at, history.viewport()->mapToGlobal(at));
        QApplication::sendEvent(history.viewport(), &help);
        history.viewport()->update();
    }

    bool CopiedEverything()
    {
        const QMimeData* copied = QApplication::clipboard()->mimeData();
        if (!copied || !copied->hasText())
            return Fail("Ctrl+C left the clipboard empty");
        QElapsedTimer timer;
        timer.start();
        const QString text = copied->text();
        m_readCopyMs = MsSince(timer);
        const size_t bytes = CountWords(text, u"0x");
        const size_t values = static_cast<size_t>(std::count_if(
            text.begin(), text.end(), [](QChar c) { return c == QLatin1Char(' '); }));
        if (bytes != m_bytes)
            return Fail("the copied log holds " + std::to_string(bytes) + " bytes of " +
                        std::to_string(m_bytes));
        if (values < m_bytes + m_bytes / 4)
            return Fail("the copied log misses values");
        return true;
    }

    bool Fail(const std::string& why) const
    {
        std::fprintf(stderr, "%s\n", why.c_str());
        return false;
    }

    const size_t m_bytes;
    CMorvaneApp m_app;
    PaintCounter m_paints;
    long m_residentBefore = 0;
    long m_residentAfter = 0;
    qsizetype m_logChars = 0;
    double m_receiveMs = 0;
    double m_sendMs = 0;
    double m_readCopyMs = 0;
    Case m_receiveGap{"window busy at most, a message arriving", kAnswerTargetMs, {}};
    Case m_sendGap{"window busy at most, a message sent", kAnswerTargetMs, {}};
    Case m_repaint{"log painted again whole", kAnswerTargetMs, {}};
    Case m_dialog{"a dialog over the log shown", kAnswerTargetMs, {}};
    Case m_menu{"main menu opened", kAnswerTargetMs, {}};
    Case m_top{"log scrolled to the top", kAnswerTargetMs, {}};
    Case m_page{"log: Page Down", kAnswerTargetMs, {}};
    Case m_middle{"log scrolled to the middle", kAnswerTargetMs, {}};
    Case m_bottom{"log scrolled to the bottom", kAnswerTargetMs, {}};
    Case m_sideways{"log scrolled sideways", kAnswerTargetMs, {}};
    Case m_selectAll{"log: Ctrl+A", kAnswerTargetMs, {}};
    Case m_copy{"log: Ctrl+C, clipboard holds the whole log", kAnswerTargetMs, {}};
    Case m_history{"history painted again whole", kAnswerTargetMs, {}};
    Case m_toolTip{"history: tooltip of the large row", kAnswerTargetMs, {}};
};

size_t BytesOption(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--bytes=", 8) == 0)
            return std::max<size_t>(std::strtoull(argv[i] + 8, nullptr, 10), 16);
    }
    return 8u << 20;
}

}  // namespace

int main(int argc, char** argv)
{
    const size_t bytes = BytesOption(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    LargeMessageBench bench(bytes);
    if (!bench.Run())
        return 1;
    bench.Print();
    std::printf("median of %d runs (slowest in brackets)\n", kRepeats);
    bool met = ReportCases(bench.Cases());
    const bool memoryMet = bench.MemoryRatio() <= kMemoryTarget;
    std::printf("resident growth %.1f MiB for %lld characters in the log\n",
                static_cast<double>(bench.ResidentGrowth()) / 1048576.0,
                static_cast<long long>(bench.LogChars()));
    std::printf("target %-52s %9.2f    %11s <= %-4g %s\n",
                "resident growth / bytes of the log's text", bench.MemoryRatio(), "",
                kMemoryTarget, memoryMet ? "met" : "MISSED");
    met &= memoryMet;
    return met ? 0 : 2;
}
