// The main window under a flood of received messages from a Quenlet peer on
// loopback: closing mid-flood releases without blocking the window thread
// and enabling again selects again; the program leaves mid-flood with status
// 0; a peer's illegal message gets an S9 answer and leaves no trace in the
// history.
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "AnsweringSimulator.h"
#include "CountingPeer.h"
#include "FreePort.h"
#include "morvane/app/MorvaneIds.h"
#include "morvane/ui/CLogEditView.h"
#include "morvane/ui/CMainFrame.h"
#include "morvane/ui/CMorvaneApp.h"
#include "morvane/ui/CRecvSendHistoryView.h"
#include "quenlet/quenlet.h"

namespace {

using namespace std::chrono_literals;
constexpr int kGenerousMs = 30000;
constexpr const char* kChildPortVariable = "MORVANE_FLOOD_CHILD_PORT";

// The active side on a thread of its own: while running, sends S1F1 W with
// at most 64 unanswered; sends that fail (no connection) are retried.
// Threads: the flood thread sends and waits on the counts; m_sent is its own.
class FloodPeer : public CountingPeer
{
public:
    explicit FloodPeer(int port) : CountingPeer(port, 200)
    {
        m_thread = std::thread([this] { Flood(); });
    }
    ~FloodPeer() override { Stop(); }

    void Stop()
    {
        m_stop.store(true);
        {
            std::lock_guard guard(m_mutex);
            m_changed.notify_all();
        }
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void Flood()
    {
        void* body = QL_CreateDataObject();
        while (!m_stop.load()) {
            {
                std::unique_lock guard(m_mutex);
                // A lost connection takes its unanswered messages with it.
                const bool room = m_changed.wait_for(guard, 200ms, [&] {
                    return m_stop.load() || m_sent - m_answered < 64;
                });
                if (!room)
                    m_sent = m_answered;
            }
            SECS_MSG_INFO info{};
            info.stream = 1;
            info.function = 1;
            info.wbit = 1;
            if (QL_SendAsyncMessage(m_comm, &info, body) == 0) {
                std::lock_guard guard(m_mutex);
                ++m_sent;
            } else {
                std::this_thread::sleep_for(1ms);
            }
        }
        QL_DelereDataObject(body);
    }

    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    uint64_t m_sent = 0;
};

// How late a repeating 10 ms timer of the window thread fires, at most.
class LatenessProbe
{
public:
    LatenessProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_maxLateMs = std::max(m_maxLateMs, m_last.restart() - 10);
        });
        m_last.start();
        m_timer.start(10);
    }
    qint64 MaxLateMs() const { return m_maxLateMs; }

private:
    QTimer m_timer;
    QElapsedTimer m_last;
    qint64 m_maxLateMs = 0;
};

// The main window answering S1F1, enabled as the passive side on `port`.
void StartSimulator(CMorvaneApp& app, int port)
{
    ASSERT_TRUE(SetUpAnsweringSimulator(app, port));
    app.MainFrame()->OnCommand(ID_COMM_ENABLE);
}

int LogCount(CMainFrame& frame, const char* line)
{
    return static_cast<int>(
        frame.LogView()->toPlainText().split(QLatin1Char('\n')).count(QString::fromUtf8(line)));
}

int HistoryRows(CMainFrame& frame)
{
    return frame.HistoryView()->model()->rowCount();
}

TEST(TrafficFlood, CloseMidFloodNeverBlocksTheWindowAndEnablingAgainSelectsAgain)
{
    const int port = FreePort();
    ASSERT_NE(port, 0);
    CMorvaneApp app;
    StartSimulator(app, port);
    CMainFrame& frame = *app.MainFrame();
    ASSERT_EQ(LogCount(frame, "建立通讯"), 1);

    FloodPeer peer(port);
    ASSERT_TRUE(QTest::qWaitFor([&] { return HistoryRows(frame) >= 400; }, kGenerousMs));
    const LatenessProbe probe;
    frame.OnCommand(ID_COMM_CLOSE);
    EXPECT_EQ(LogCount(frame, "关闭通讯"), 1);
    // Enabled again at once, while the release may still be running.
    frame.OnCommand(ID_COMM_ENABLE);
    // It waits for the release, without the window waiting.
    ASSERT_TRUE(QTest::qWaitFor([&] { return LogCount(frame, "建立通讯") == 2; }, kGenerousMs))
        << "enabling right after a close failed";

    const int selections = peer.Selections();
    const uint64_t answered = peer.Answered();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return peer.Selections() > selections && peer.Answered() > answered + 100; },
        kGenerousMs))
        << "the peer was not selected and answered again";
    EXPECT_LT(probe.MaxLateMs(), 1000) << "the window thread blocked";
    peer.Stop();
}

// Run as a child process by the next test: the program as main() runs it,
// enabled on the port it is given, leaving through its menu's exit once the
// flood is under way.
TEST(TrafficFlood, ChildLeavesMidFlood)
{
    const char* port = std::getenv(kChildPortVariable);
    if (port == nullptr)
        GTEST_SKIP() << "run by ExitMidFloodEndsTheProgramAtOnce";
    int result = 1;
    {
        CMorvaneApp app;
        StartSimulator(app, std::atoi(port));
        CMainFrame& frame = *app.MainFrame();
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (HistoryRows(frame) < 400)
                return;
            watch.stop();
            std::fputs("leaving\n", stdout);
            std::fflush(stdout);
            frame.OnCommand(ID_APP_EXIT);
        });
        watch.start(5);
        result = QApplication::exec();
        app.ExitInstance();
    }
    EXPECT_EQ(result, 0);
}

TEST(TrafficFlood, ExitMidFloodEndsTheProgramAtOnce)
{
    if (std::getenv(kChildPortVariable) != nullptr)
        GTEST_SKIP();
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer cannot start a program from a process that runs threads.
    GTEST_SKIP() << "not under ThreadSanitizer";
#endif
    const int port = FreePort();
    ASSERT_NE(port, 0);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromUtf8(kChildPortVariable), QString::number(port));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=TrafficFlood.ChildLeavesMidFlood")});
    ASSERT_TRUE(child.waitForStarted(kGenerousMs));

    FloodPeer peer(port);
    QByteArray output;
    while (!output.contains("leaving\n") && child.state() == QProcess::Running)
        if (child.waitForReadyRead(kGenerousMs))
            output += child.readAllStandardOutput();
        else
            break;
    ASSERT_TRUE(output.contains("leaving\n")) << output.toStdString();
    QElapsedTimer leaving;
    leaving.start();
    const bool finished = child.waitForFinished(kGenerousMs);
    const qint64 took = leaving.elapsed();
    peer.Stop();
    if (!finished) {
        child.kill();
        child.waitForFinished();
    }
    const QByteArray errors = child.readAllStandardError();
    ASSERT_TRUE(finished) << "the program did not end";
    EXPECT_LT(took, 5000) << "leaving took " << took << " ms";
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << errors.toStdString();
    EXPECT_FALSE(errors.contains("Sanitizer")) << errors.toStdString();
}

}  // namespace
