/*
 * Measures how long the window takes to answer the user after a large message has been received
 * from, or sent to, a host peer over a session, and how much resident memory the message keeps.
 * Run calls the steps in order: setup and warm-up, choosing the message in the library when
 * sending, the arrival, the memory, then the user's actions repeated. Time counts an action until
 * the watched widget paints, and TimeModal counts until a modal window first paints. Every result
 * goes into Cases, the missed targets and the information lines under m_resultsLock, because
 * Report can read them while a run is still going.
 */
#include "ShapeBench.h"

#include <malloc.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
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
#include <thread>

#include "FreePort.h"
#include "morvane/app/CDocumentView.h"
#include "morvane/app/CMorvaneDoc.h"
#include "morvane/app/CSxFyTreeCommands.h"
#include "morvane/app/MorvaneIds.h"
#include "morvane/app/ViewHints.h"
#include "morvane/ui/CLogEditView.h"
#include "morvane/ui/CMainFrame.h"
#include "morvane/ui/CMessageDataTreeView.h"
#include "morvane/ui/CRecvSendHistoryView.h"
#include "morvane/ui/CSxFyTreeView.h"
#include "tests/support/ResidentBytes.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Each user action is timed at most this many times; Look and SelectInLibrary stop sooner after a
// slow pass.
constexpr int kRepeats = 5;
// After a pass of the user's actions this slow the cases are not repeated:
// the run would take hours and tell nothing more.
constexpr double kSlowPassMs = 3000.0;
// Target for the arrival case, which is the longest stretch the window stays busy while the
// message arrives or is sent.
constexpr double kAnswerTargetMs = 100.0;
// MeasureMemory counts two bytes per character of the log, so 40 MiB kept for 5,000,000 characters
// gives 41,943,040 / 10,000,000 ≈ 4.19, and Report marks it missed.
constexpr double kMemoryTarget = 4.0;  // resident growth over the bytes of the log's text
// The arrival may take this long with the window answering; stuck in one
// event it is stopped after the hard limit.
constexpr auto kArrivalLimit = 60s;
// The watchdog step of the arrival gets this limit. The arrival itself gives up waiting at
// kArrivalLimit.
constexpr auto kArrivalHardLimit = 90s;
// How long Time waits for a paint after an action before it records a miss instead of a time.
constexpr auto kPaintWait = 10s;
// Watchdog limit for the setup, the checks and the memory measurements.
constexpr auto kCheckLimit = 60s;
// The host sends its S6F11 with these system bytes, and Receive requires the window's S6F12 to
// carry the same ones.
constexpr uint32_t kSystemBytes = 0x00012345;
// MessageItem finds the two stored S6F11 messages in the library tree because their rows end with
// these names.
const char* const kLargeName = "Large";
const char* const kSmallName = "Small";

// The result is negative if `to` comes before `from`.
double MsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The resident set once the heap has handed back what it holds free: what
// the program keeps, not what it used for a moment.
long KeptBytes()
{
    Drain();
    // malloc_trim(0) gives free heap pages back to the system, so ResidentBytes afterwards no
    // longer counts them.
    malloc_trim(0);
    return ResidentBytes();
}

}  // namespace

// When the window thread took the received message over: the start of the
// task of Kest's callback (a posted event of its own) in which the log and
// the history are told of the message. Window thread only.
class ShapeBench::HandOverStamp : public QObject, public CDocumentView
{
public:
    // As an application-wide event filter the stamp sees every task event, and as a document view
    // it gets OnUpdate. The destructor undoes both in reverse order, so the document must outlive
    // the stamp.
    explicit HandOverStamp(CMorvaneDoc& document) : m_document(document)
    {
        qApp->installEventFilter(this);
        m_document.AddView(this);
    }
    ~HandOverStamp() override
    {
        m_document.RemoveView(this);
        qApp->removeEventFilter(this);
    }

    // Forgets the tasks begun before `since`.
    void Arm(Clock::time_point since)
    {
        // Clears both stamps, so Taken stays empty until the next receive hint that comes after
        // the arming.
        m_since = since;
        m_taskStart.reset();
        m_taken.reset();
    }
    std::optional<Clock::time_point> Taken() const { return m_taken; }

    // Only the first receive hint after Arm is kept. It is dated to the start of the task event
    // running at that moment, or to now if none was seen. For example, a task starting at 100 ms
    // with the hint at 130 ms gives 100 ms.
    void OnUpdate(CDocumentView*, long hint, const void*) override
    {
        if (hint == HINT_RECV_MSG && !m_taken)
            m_taken = m_taskStart.value_or(Clock::now());
    }

protected:
    // Each matching event overwrites m_taskStart, so it holds the start of the latest task.
    // Returning false lets the event go on to its receiver.
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The window's tasks from other threads come as this event type.
        if (event->type() == QEvent::User + 1 && Clock::now() >= m_since)
            m_taskStart = Clock::now();
        return false;
    }

private:
    CMorvaneDoc& m_document;
    Clock::time_point m_since;
    // Start of the latest task event seen since Arm; it is empty until one comes.
    std::optional<Clock::time_point> m_taskStart;
    // Set once per Arm, by the first HINT_RECV_MSG.
    std::optional<Clock::time_point> m_taken;
};

// Only stores its arguments. The arrival case takes its name from the direction, and nothing runs
// before Run.
ShapeBench::ShapeBench(const LargeShape& shape, Direction direction, size_t bytes)
    : m_shape(shape)
    , m_direction(direction)
    , m_bytes(bytes)
    , m_arrival{direction == Direction::Received ? "window busy at most, the message arriving"
                                                 : "window busy at most, the message sent",
                kAnswerTargetMs,
                {}}
{
}

ShapeBench::~ShapeBench() = default;

CLogEditView& ShapeBench::Log() const
{
    // Valid only after SetUp has started the main window.
    return *m_app.MainFrame()->LogView();
}

CRecvSendHistoryView& ShapeBench::History() const
{
    return *m_app.MainFrame()->HistoryView();
}

// Each Step names the watchdog's current stage, so a hang reports where it stopped. The first
// failed stage ends the run with false after Fail has printed why.
bool ShapeBench::Run(StepWatchdog& watchdog)
{
    m_watchdog = &watchdog;
    Step("making the message", kCheckLimit);
    m_message = m_shape.make(m_bytes);
    Info(std::string(m_direction == Direction::Received ? "received: " : "sent: ") +
         m_message.summary + ", " + std::to_string(m_message.body.size()) + " bytes on the wire");
    Step("starting the window and the session", kCheckLimit);
    if (!SetUp())
        return false;
    // A message is chosen in the library before it is sent.
    if (m_direction == Direction::Sent && !SelectInLibrary())
        return false;
    // The baseline is taken after setup and the library selection, so the memory ratio counts only
    // the arrival and what it shows.
    m_residentBefore = KeptBytes();
    if (!Arrive())
        return false;
    // The actions, which may hang, come last, so that a watchdog stopping
    // them loses nothing else.
    if (!m_busy.TimedOut())
        MeasureMemory();
    return Look();
}

// What the message keeps, once shown whole.
void ShapeBench::MeasureMemory()
{
    Step("measuring the memory", kCheckLimit);
    // Growth since the arrival began, set against the characters the log's document holds.
    const long kept = KeptBytes() - m_residentBefore;
    const qsizetype logChars = Log().document()->characterCount();
    {
        // Report can read this from another thread, which is why the lock is needed.
        std::lock_guard guard(m_resultsLock);
        m_memoryRatio = static_cast<double>(kept) / (2.0 * static_cast<double>(logChars));
    }
    char line[160];
    std::snprintf(line, sizeof line, "resident growth %.1f MiB for %lld characters in the log",
                  static_cast<double>(kept) / 1048576.0, static_cast<long long>(logChars));
    Info(line);
}

bool ShapeBench::SetUp()
{
    if (!m_app.InitInstance(true))
        return Fail("the main window did not start");
    CMainFrame& frame = *m_app.MainFrame();
    frame.resize(1400, 900);
    // The frame's keys (Ctrl+O) reach only the active window.
    frame.activateWindow();
    if (!QTest::qWaitForWindowActive(&frame))
        return Fail("the main window did not become active");
    CMorvaneDoc& document = *m_app.Document();
    // The window is expected to answer S6F11 with this S6F12 on its own, and Receive checks that
    // answer.
    std::list<SxFy_DATA> library = {{"S6F12", {SML_DATA{"S6F12", "Ack", "auto", "B 0", "no"}}}};
    if (m_direction == Direction::Sent) {
        // Sending needs a large stored message built from the item text and a small one;
        // SelectInLibrary alternates between them.
        library.push_front({"S6F11",
                            {SML_DATA{"S6F11", kLargeName, "no", m_message.itemText, "no"},
                             SML_DATA{"S6F11", kSmallName, "no", "L {A x}", "no"}}});
    }
    // What the run does not use is not kept, so that it weighs on nothing.
    m_bodyBytes = m_message.body.size();
    // Swapping with an empty object releases the capacity, which clear would keep. The body stays
    // when receiving because the host still has to send it.
    std::string().swap(m_message.itemText);
    if (m_direction == Direction::Sent)
        std::vector<uint8_t>().swap(m_message.body);
    document.SetSxFyList(std::move(library));
    document.UpdateAllViews(nullptr, HINT_RELOAD_SXFY);
    frame.TreeView()->expandAll();

    // In passive mode the window listens on the free port and the host connects to it, then
    // selects the session. The selection is polled every 5 ms for up to 10 s.
    const int port = FreePort();
    document.m_config.port = port;
    document.m_config.passiveMode = true;
    frame.OnCommand(ID_COMM_ENABLE);
    m_host.emplace(port);
    if (!m_host->Connected() || !m_host->SendSelect())
        return Fail("the host could not connect");
    QElapsedTimer waited;
    waited.start();
    while (!m_host->Selected()) {
        if (waited.elapsed() > 10000)
            return Fail("the session was not selected");
        QTest::qWait(5);
    }
    // Made only once the session is selected; Receive arms it before the message is sent.
    m_handOver = std::make_unique<HandOverStamp>(document);
    return WarmUp();
}

// Opens once what the user's actions open, so that what Qt makes for good
// the first time (the file dialog's model, fonts, icons) counts neither as
// an action's time nor as the message's memory.
bool ShapeBench::WarmUp()
{
    // This warm-up's time goes into a throwaway case that Report never lists.
    Case ignored{"warming up: the open dialog", 0, {}};
    m_app.MainFrame()->activateWindow();
    if (!QTest::qWaitForWindowActive(m_app.MainFrame()) ||
        !TimeModal<QFileDialog>(&ignored, [&] {
            QTest::keyClick(m_app.MainFrame(), Qt::Key_O, Qt::ControlModifier);
        }))
        return false;
    // The same menu and the same position that LookOnce uses later.
    QMenu* menu = m_app.MainFrame()->menuBar()->actions().front()->menu();
    menu->popup(Log().mapToGlobal(QPoint(0, 0)));
    Drain();
    menu->hide();
    Drain();
    return true;
}

bool ShapeBench::Arrive()
{
    return m_direction == Direction::Received ? Receive() : Send();
}

bool ShapeBench::Receive()
{
    Step("receiving the message", kArrivalHardLimit);
    // sentAt is written by the host thread and read on the window thread only after hostDone is
    // true, and the atomic store orders the write before that read.
    std::atomic<bool> hostDone{false};
    std::optional<Clock::time_point> sentAt;
    std::thread host;
    const Clock::time_point start = Clock::now();
    // Only task events from this moment on can date the hand-over.
    m_handOver->Arm(start);
    std::optional<HsmsHostPeer::Frame> reply;
    // The reply is measured as soon as it is out: the log may take far longer.
    // Called once the host has sent.
    const auto replied = [&] {
        if (!reply)
            reply = m_host->FindData(6, 12);
        if (reply && m_reply.ms.empty() && m_handOver->Taken())
            NoteReply(*reply, *sentAt);
        return reply.has_value();
    };
    // The first callable starts the host thread. The second is the end condition: the host has
    // finished, and either the send failed or the reply is out and neither pane is still filling.
    const double busy = m_busy.Run(
        [&] {
            host = std::thread([&] {
                sentAt = m_host->SendData(6, 11, true, kSystemBytes, m_message.body);
                hostDone = true;
            });
        },
        [&] {
            return hostDone &&
                   (!sentAt || (replied() && !Log().IsAppending() && !History().IsFilling()));
        },
        kArrivalLimit);
    // The thread refers to locals of this method, so it is joined even when the arrival timed out.
    host.join();
    if (!sentAt)
        return Fail("the host could not send the message");
    Measure(&m_arrival, busy);
    // Checked once more, since the reply may only be found now. A missing reply is a miss, not a
    // failure, so the actions still run.
    if (!replied())
        Miss("the automatic S6F12 sent", kArrivalLimit);
    else if (reply->systemBytes != kSystemBytes)
        return Fail("the S6F12 does not answer the S6F11");
    else if (!m_handOver->Taken())
        return Fail("the log and the history were not told of the message");
    return Shown(start);
}

void ShapeBench::NoteReply(const HsmsHostPeer::Frame& reply, Clock::time_point sentAt)
{
    const Clock::time_point taken = *m_handOver->Taken();
    Measure(&m_reply, MsBetween(taken, reply.whole));
    char line[200];
    std::snprintf(line, sizeof line,
                  "the host had its S6F12 %.0f ms after its last byte, %.0f ms of them before "
                  "the window took the message over",
                  MsBetween(sentAt, reply.whole), MsBetween(sentAt, taken));
    Info(line);
}

// Once the arrival has ended: whether the log and the history show the
// message whole by now.
bool ShapeBench::Shown(Clock::time_point start)
{
    // A timeout is a miss, but it returns true so that the user's actions are still measured.
    if (m_busy.TimedOut()) {
        Miss("the log and the history show it whole", kArrivalLimit);
        return true;
    }
    // Pushes out the painting the log holds back, then drains, so that "shown whole" includes the
    // painting.
    Log().Painting().Flush();
    Drain();
    Info("shown whole after " + std::to_string(static_cast<int>(MsBetween(start, Clock::now()))) +
         " ms");
    return true;
}

// Sets the tree's selection to the large stored message directly. The send is posted with a zero
// timer so that it runs inside the event loop m_busy watches.
bool ShapeBench::Send()
{
    Step("sending the message", kArrivalHardLimit);
    CSxFyTreeCommands& commands = m_app.MainFrame()->TreeView()->Commands();
    commands.m_strSelSxFy = "S6F11";
    commands.m_strSelName = kLargeName;
    bool sent = false;
    std::optional<HsmsHostPeer::Frame> frame;
    const Clock::time_point start = Clock::now();
    // Prints the information line only the first time the frame is found.
    const auto onWire = [&] {
        if (!frame && (frame = m_host->FindData(6, 11)))
            Info("on the wire after " +
                 std::to_string(static_cast<int>(MsBetween(start, frame->whole))) + " ms");
        return frame.has_value();
    };
    const double busy = m_busy.Run(
        [&] {
            QTimer::singleShot(0, [&] {
                commands.OnCommand(ID_MSG_SEND);
                sent = true;
            });
        },
        [&] { return sent && onWire() && !Log().IsAppending() && !History().IsFilling(); },
        kArrivalLimit);
    Measure(&m_arrival, busy);
    if (!onWire())
        Miss("the message on the wire", kArrivalLimit);
    else if (frame->bodyBytes != m_bodyBytes)
        return Fail("the host got " + std::to_string(frame->bodyBytes) + " bytes of " +
                    std::to_string(m_bodyBytes));
    return Shown(start);
}

bool ShapeBench::Look()
{
    for (int pass = 0; pass < kRepeats; ++pass) {
        QElapsedTimer timer;
        timer.start();
        if (!LookOnce(pass))
            return false;
        // A slow pass stops the repeats only if more passes would follow; for example, a 4000 ms
        // first pass ends the loop after one.
        if (pass + 1 < kRepeats && MsSince(timer) > kSlowPassMs) {
            Info("the user's actions took " + std::to_string(static_cast<int>(MsSince(timer))) +
                 " ms: each ran once");
            break;
        }
    }
    return true;
}

bool ShapeBench::LookOnce(int pass)
{
    CLogEditView& log = Log();
    QScrollBar* vertical = log.verticalScrollBar();
    QScrollBar* horizontal = log.horizontalScrollBar();
    QMenu* menu = m_app.MainFrame()->menuBar()->actions().front()->menu();
    // repaint paints synchronously, so Time sees the paint right after the action.
    bool ok = Time(&m_repaint, log.viewport(), [&] { log.viewport()->repaint(); });
    {
        // The dialog is destroyed at the end of this block, after it has been shown and timed
        // once.
        QDialog dialog(m_app.MainFrame());
        dialog.setGeometry(QRect(log.mapToGlobal(QPoint(40, 40)), QSize(500, 300)));
        ok = ok && Time(&m_dialog, &dialog, [&] { dialog.show(); });
    }
    ok = ok && Time(&m_menu, menu, [&] { menu->popup(log.mapToGlobal(QPoint(0, 0))); });
    menu->hide();
    ok = ok && Time(&m_top, log.viewport(), [&] { Scroll(vertical, 0); });
    ok = ok && Time(&m_page, log.viewport(), [&] {
        QTest::keyClick(&log, Qt::Key_PageDown);
        log.viewport()->update();
    });
    ok = ok && Time(&m_middle, log.viewport(), [&] { Scroll(vertical, vertical->maximum() / 2); });
    ok = ok && Time(&m_sideways, log.viewport(),
                    [&] { Scroll(horizontal, horizontal->value() == 0 ? 200 : 0); });
    ok = ok && Time(&m_bottom, log.viewport(), [&] { Scroll(vertical, vertical->maximum()); });
    ok = ok && Time(&m_selectAll, log.viewport(),
                    [&] { QTest::keyClick(&log, Qt::Key_A, Qt::ControlModifier); });
    // Clearing first means CopiedEverything reads only this copy. The full check runs on the first
    // pass only.
    QApplication::clipboard()->clear();
    ok = ok && Time(&m_copy, log.viewport(), [&] {
        QTest::keyClick(&log, Qt::Key_C, Qt::ControlModifier);
        log.viewport()->update();  // the copy itself paints nothing
    });
    if (!ok || (pass == 0 && !CopiedEverything()))
        return false;
    QApplication::clipboard()->clear();
    ok = TypeInLog();
    ok = ok && Time(&m_history, History().viewport(), [&] { History().viewport()->repaint(); });
    ok = ok && ClickHistoryRow(0);
    ok = ok && Time(&m_toolTip, History().viewport(), [&] { ShowToolTip(); });
    QToolTip::hideText();
    // The dialog and the menu shown before took the activation away.
    m_app.MainFrame()->activateWindow();
    ok = ok && QTest::qWaitForWindowActive(m_app.MainFrame());
    ok = ok && TimeModal<QFileDialog>(&m_open, [&] {
        QTest::keyClick(m_app.MainFrame(), Qt::Key_O, Qt::ControlModifier);
    });
    return ok;
}

// Tells the watchdog the new stage and how long that stage may take.
void ShapeBench::Step(const std::string& step, std::chrono::seconds longest)
{
    m_watchdog->Begin(step, longest);
}

void ShapeBench::Measure(Case* into, double ms)
{
    std::lock_guard guard(m_resultsLock);
    into->ms.push_back(ms);
}

// Repeated passes would report the same miss again, so a line is added only once.
void ShapeBench::Miss(const std::string& what, std::chrono::seconds limit)
{
    std::lock_guard guard(m_resultsLock);
    const std::string line = what + ": not within " + std::to_string(limit.count()) + " s";
    if (std::find(m_missed.begin(), m_missed.end(), line) == m_missed.end())
        m_missed.push_back(line);
}

void ShapeBench::Info(const std::string& line)
{
    std::lock_guard guard(m_resultsLock);
    m_info.push_back(line);
}

// Drains before watching so that earlier paints are not counted. The time covers the action and
// everything up to the first paint of `shown`. A missing paint is recorded as a miss and still
// returns true.
bool ShapeBench::Time(Case* into, QWidget* shown, const std::function<void()>& action,
                      std::chrono::seconds longest)
{
    Step(into->what, longest);
    Drain();
    m_paints.Watch(shown);
    QElapsedTimer timer;
    timer.start();
    action();
    Drain();
    // A pane that holds its painting back paints on a timer of its own: the
    // user sees the result then.
    QTimer wake;
    // The repeating 1 ms timer wakes the blocking processEvents, so the loop rechecks the paint
    // count and the limit at least every millisecond.
    wake.start(1);
    while (m_paints.Count() == 0 && timer.elapsed() < std::chrono::milliseconds(kPaintWait).count()) {
        QAbstractEventDispatcher::instance()->processEvents(QEventLoop::WaitForMoreEvents);
        Drain();
    }
    const double ms = MsSince(timer);
    if (m_paints.Stop() == 0) {
        Miss(into->what + ", painted", kPaintWait);
        return true;
    }
    Measure(into, ms);
    return true;
}

template <typename T>
bool ShapeBench::TimeModal(Case* into, const std::function<void()>& action)
{
    Step(into->what, kActionLimit);
    Drain();
    QElapsedTimer timer;
    // The watcher records the time at the first paint of a T window and rejects that window, which
    // ends any modal loop the action started. If no window fires it, the method fails.
    const FirstPaint<T> watcher([&](T* window) {
        Measure(into, MsSince(timer));
        window->reject();
    });
    timer.start();
    action();
    Drain();
    return watcher.Fired() || Fail(into->what + ": no window was shown");
}

// Scrolls the log; a log too short to scroll is painted again all the same,
// so that the case measures what the user then sees.
void ShapeBench::Scroll(QScrollBar* bar, int value)
{
    // setValue with the current value changes nothing and paints nothing, so an explicit update
    // takes its place. For example, a bar whose maximum is 0 that is scrolled to 0 is updated
    // instead.
    if (bar->value() == std::clamp(value, bar->minimum(), bar->maximum()))
        Log().viewport()->update();
    bar->setValue(value);
}

// The history's tooltip over the SML cell of the large message's row.
void ShapeBench::ShowToolTip()
{
    CRecvSendHistoryView& history = History();
    // Row 0, column 4 is the cell the tooltip is read from. The point sits 20 and 8 pixels inside
    // its top left corner.
    const QModelIndex sml = history.model()->index(0, 4);
    history.scrollTo(sml);
    const QPoint at = history.visualRect(sml).topLeft() + QPoint(20, 8);
    // Sent synchronously, as the hover would deliver it. The update gives Time a paint to wait
    // for.
    QHelpEvent help(QEvent::ToolTip, at, history.viewport()->mapToGlobal(at));
    QApplication::sendEvent(history.viewport(), &help);
    history.viewport()->update();
}

// A click on the row's sxfy cell, the row not selected before.
bool ShapeBench::ClickHistoryRow(int row)
{
    CRecvSendHistoryView& history = History();
    Step("history: making the row visible", kActionLimit);
    const QModelIndex cell = history.model()->index(row, 1);
    // Clearing the selection first makes the click a real change of row.
    history.clearSelection();
    history.scrollTo(cell);
    Drain();
    const QRect rect = history.visualRect(cell);
    // The point sits 8 pixels into the row, clamped to the viewport. A row whose top is at 395 in
    // a 400-pixel viewport gives 403, clamped to 399.
    const QPoint at(rect.center().x(),
                    std::clamp(rect.top() + 8, 0, history.viewport()->height() - 1));
    if (!Time(&m_historyClick, history.viewport(),
              [&] { QTest::mouseClick(history.viewport(), Qt::LeftButton, {}, at); }))
        return false;
    if (history.currentIndex().row() != row)
        return Fail("a click on the history's row " + std::to_string(row) + " did not choose it");
    return true;
}

// A click in the middle of the log, then a key typed there.
bool ShapeBench::TypeInLog()
{
    CLogEditView& log = Log();
    Step("clicking into the middle of the log", kActionLimit);
    // The click in the middle places the cursor. Only the typed key is timed.
    log.verticalScrollBar()->setValue(log.verticalScrollBar()->maximum() / 2);
    Drain();
    QTest::mouseClick(log.viewport(), Qt::LeftButton, {}, log.viewport()->rect().center());
    Drain();
    return Time(&m_key, log.viewport(), [&] { QTest::keyClick(&log, Qt::Key_K); });
}

bool ShapeBench::CopiedEverything()
{
    Step("checking the copied log", kCheckLimit);
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    if (!copied || !copied->hasText())
        return Fail("Ctrl+C left the clipboard empty");
    QElapsedTimer timer;
    timer.start();
    // Reading text() is where a paste pays for the conversion, so that step alone is timed.
    const QString text = copied->text();
    Info("the copied log read from the clipboard (as a paste does) in " +
         std::to_string(static_cast<int>(MsSince(timer))) + " ms");
    // Every shown piece must occur exactly its expected number of times. The U4 sum is compared
    // only when the message has a nonzero one.
    for (const ShownPiece& piece : m_message.shown) {
        const size_t count = CountPiece(text, piece.text);
        if (count != piece.count)
            return Fail("the copied log holds " + std::to_string(count) + " of " +
                        std::to_string(piece.count) + " \"" + piece.text.left(40).toStdString() +
                        "\"");
    }
    if (m_message.u4Sum != 0 && SumShownU4(text) != m_message.u4Sum)
        return Fail("the U4 values of the copied log are not those of the message");
    return true;
}

// Looks through the top-level groups whose text contains S6F11 for a child ending with the name.
// It returns nullptr when none matches.
QTreeWidgetItem* ShapeBench::MessageItem(const char* name) const
{
    CSxFyTreeView& tree = *m_app.MainFrame()->TreeView();
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        QTreeWidgetItem* group = tree.topLevelItem(i);
        if (!group->text(0).contains(QStringLiteral("S6F11")))
            continue;
        for (int j = 0; j < group->childCount(); ++j) {
            if (group->child(j)->text(0).endsWith(QString::fromUtf8(name)))
                return group->child(j);
        }
    }
    return nullptr;
}

// Clicks the large message in the library, a small one between the runs.
bool ShapeBench::SelectInLibrary()
{
    CSxFyTreeView& tree = *m_app.MainFrame()->TreeView();
    CMessageDataTreeView& items = *m_app.MainFrame()->ItemView();
    QTreeWidgetItem* large = MessageItem(kLargeName);
    QTreeWidgetItem* small = MessageItem(kSmallName);
    if (!large || !small)
        return Fail("the library does not show the stored messages");
    const auto click = [&](QTreeWidgetItem* item) {
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(item).center());
    };
    // Each pass clicks the small message first, so the large one is chosen anew. Only that second
    // click counts in m_select.
    for (int pass = 0; pass < kRepeats; ++pass) {
        Case ignored{"library: select a small message", 0, {}};
        if (!Time(&ignored, &items, [&] { click(small); }, kCheckLimit))
            return false;
        // Memory is measured only on the first pass, around the large message's selection.
        const long before = pass == 0 ? KeptBytes() : 0;
        if (!Time(&m_select, &items, [&] { click(large); }, kCheckLimit))
            return false;
        // The item editor's root must begin with the message's root caption, otherwise the
        // selection did not take.
        if (items.Tree().IsEmpty() ||
            !items.ShownText(items.Tree().Root()).startsWith(m_message.rootCaption))
            return Fail("the item editor does not show the large message");
        if (pass == 0) {
            Step("measuring the memory", kCheckLimit);
            Info("selecting it in the library kept " +
                 std::to_string((KeptBytes() - before) / 1048576) + " MiB more");
        }
        if (m_select.ms.back() > kSlowPassMs)
            break;
    }
    return true;
}

bool ShapeBench::Fail(const std::string& why) const
{
    // Prints to stderr and returns false, so callers can write `return Fail(...)`.
    std::fprintf(stderr, "%s\n", why.c_str());
    return false;
}

bool ShapeBench::Report() const
{
    std::lock_guard guard(m_resultsLock);
    for (const std::string& line : m_info)
        std::printf("  %s (for information)\n", line.c_str());
    // An arrival still running (the watchdog's report) counts with its
    // longest stretch so far.
    Case arrival = m_arrival;
    if (arrival.ms.empty() && m_busy.Running())
        arrival.ms.push_back(m_busy.LongestSoFarMs());
    const bool sent = m_direction == Direction::Sent;
    // Cases that do not belong to the direction are null, and they are dropped together with
    // unmeasured ones.
    const Case* const cases[] = {sent ? &m_select : nullptr,
                                 &arrival,
                                 sent ? nullptr : &m_reply,
                                 &m_repaint,
                                 &m_dialog,
                                 &m_menu,
                                 &m_top,
                                 &m_page,
                                 &m_middle,
                                 &m_sideways,
                                 &m_bottom,
                                 &m_selectAll,
                                 &m_copy,
                                 &m_key,
                                 &m_history,
                                 &m_historyClick,
                                 &m_toolTip,
                                 &m_open};
    std::vector<const Case*> measured;
    for (const Case* c : cases) {
        if (c && !c->ms.empty())
            measured.push_back(c);
    }
    // Every target must hold: no misses, every case met according to ReportCases, and the memory
    // ratio when one was measured.
    bool met = m_missed.empty();
    for (const std::string& line : m_missed)
        std::printf("target %-85s MISSED\n", line.c_str());
    met &= ReportCases(measured);
    // Without a measurement, as after an arrival timeout, memory is neither printed nor checked.
    if (m_memoryRatio) {
        const bool memoryMet = *m_memoryRatio <= kMemoryTarget;
        std::printf("target %-52s %9.2f    %11s <= %-4g %s\n",
                    "resident growth / bytes of the log's text", *m_memoryRatio, "",
                    kMemoryTarget, memoryMet ? "met" : "MISSED");
        met &= memoryMet;
    }
    std::fflush(stdout);
    return met;
}
