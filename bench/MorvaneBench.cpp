// Morvane under traffic: the real main window with its four panes on Qt's
// offscreen platform, its library answering S1F1 with an "auto" S1F2, enabled
// as the passive side on loopback. A Quenlet peer of this process, on a
// thread of its own, sends S1F1 W with at most kWindow unanswered and counts
// the replies. Afterwards the log and the history must hold every received
// message and every reply.
//
// The last lines are the targets and whether each is met: automatic replies
// a second over the whole run; the time per message over the last 10000
// against the first 10000 (the log and the history must not slow down as
// they grow); resident memory growth per message pair (message, reply, their
// log entries and history rows); and the 99th percentile of how late a
// repeating timer of the window thread fires while the flood runs.
//
// Exits 1 when the run fails (no selection, stalled replies, wrong counts)
// and 2 when a target is missed. Options: --messages=N (default 100000).

#include <QApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QTimer>


#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "AnsweringSimulator.h"
#include "FreePort.h"
#include "morvane/app/MorvaneIds.h"
#include "morvane/ui/CLogEditView.h"
#include "morvane/ui/CMainFrame.h"
#include "morvane/ui/CMorvaneApp.h"
#include "morvane/ui/CRecvSendHistoryView.h"
#include "quenlet/quenlet.h"
#include "tests/support/ResidentBytes.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr uint64_t kWindow = 64;
constexpr uint64_t kSpan = 10000;  // messages at each end of the run that are compared
constexpr int kTimerMs = 10;

constexpr double kRateTarget = 5000.0;
constexpr double kSlowdownTarget = 2.0;
constexpr double kBytesPerPairTarget = 4096.0;
constexpr double kLatenessTarget = 100.0;

double Seconds(Clock::duration span)
{
    return std::chrono::duration<double>(span).count();
}

// The active side: connects, sends S1F1 W with at most kWindow unanswered and
// notes when each reply came in.
//
// Threads: Run on the peer's own thread; the reply and state callbacks on the
// engine's threads. m_lock guards m_selected and m_answered (and the reply
// times), which the peer thread waits on through m_changed.
class FloodPeer
{
public:
    explicit FloodPeer(uint64_t messages) : m_messages(messages), m_replyTimes(messages) {}

    // Runs the whole flood; false when it did not select or the replies stalled.
    bool Run(int port)
    {
        void* comm = QL_CreateCommObject();
        QL_SetCallbackObject(comm, OnReceive, OnState, this);
        bool ok = QL_Start(comm, 45000, 10000, 5000, 10000, 0, 0, port, 0, "127.0.0.1") == 0 &&
                  WaitSelected();
        m_floodStart.store(Clock::now().time_since_epoch().count());
        m_flooding.store(ok);
        void* body = QL_CreateDataObject();
        for (uint64_t sent = 0; ok && sent < m_messages; ++sent) {
            {
                std::unique_lock guard(m_lock);
                ok = m_changed.wait_for(guard, 30s, [&] { return sent - m_answered < kWindow; });
            }
            SECS_MSG_INFO info{};
            info.stream = 1;
            info.function = 1;
            info.wbit = 1;
            ok = ok && QL_SendAsyncMessage(comm, &info, body) == 0;
        }
        if (ok) {
            std::unique_lock guard(m_lock);
            ok = m_changed.wait_for(guard, 60s, [&] { return m_answered >= m_messages; });
        }
        m_flooding.store(false);
        QL_DelereDataObject(body);
        QL_ReleaseCommObject(comm);
        return ok;
    }

    bool Flooding() const { return m_flooding.load(); }
    uint64_t Answered()
    {
        std::lock_guard guard(m_lock);
        return m_answered;
    }
    Clock::time_point FloodStart() const
    {
        return Clock::time_point(Clock::duration(m_floodStart.load()));
    }
    // When the n-th reply (1-based) came in; n = 0 is the start of the flood.
    Clock::time_point ReplyTime(uint64_t n)
    {
        std::lock_guard guard(m_lock);
        return n == 0 ? FloodStart() : m_replyTimes[n - 1];
    }

private:
    bool WaitSelected()
    {
        std::unique_lock guard(m_lock);
        return m_changed.wait_for(guard, 30s, [&] { return m_selected; });
    }

    static void OnState(int state, void* user)
    {
        auto* self = static_cast<FloodPeer*>(user);
        std::lock_guard guard(self->m_lock);
        if (state == QL_STATE_SELECT)
            self->m_selected = true;
        self->m_changed.notify_all();
    }

    static void OnReceive(void*, SECS_MSG_INFO info, void* data, void* user)
    {
        QL_DelereDataObject(data);
        auto* self = static_cast<FloodPeer*>(user);
        if (info.stream != 1 || info.function != 2)
            return;
        const Clock::time_point now = Clock::now();
        std::lock_guard guard(self->m_lock);
        if (self->m_answered < self->m_messages)
            self->m_replyTimes[self->m_answered] = now;
        ++self->m_answered;
        if (self->m_answered % kSpan == 0)
            std::fprintf(stderr, "%llu replies, %.2f s\n",
                         static_cast<unsigned long long>(self->m_answered),
                         Seconds(now - self->FloodStart()));
        self->m_changed.notify_all();
    }

    const uint64_t m_messages;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_selected = false;
    uint64_t m_answered = 0;
    std::vector<Clock::time_point> m_replyTimes;
    std::atomic<Clock::rep> m_floodStart{0};
    std::atomic<bool> m_flooding{false};
};

// How late a repeating timer of the window thread fires, in milliseconds,
// counted only while `counting` says so.
class LatenessProbe
{
public:
    explicit LatenessProbe(std::function<bool()> counting) : m_counting(std::move(counting))
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(kTimerMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { OnTimeout(); });
        m_last.start();
        m_timer.start();
    }

    double Percentile(double p)
    {
        if (m_lateMs.empty())
            return 0;
        std::vector<double> sorted = m_lateMs;
        std::sort(sorted.begin(), sorted.end());
        const auto rank = static_cast<size_t>(p / 100.0 * static_cast<double>(sorted.size() - 1));
        return sorted[rank];
    }
    double Max() const
    {
        return m_lateMs.empty() ? 0 : *std::max_element(m_lateMs.begin(), m_lateMs.end());
    }
    size_t Samples() const { return m_lateMs.size(); }

private:
    void OnTimeout()
    {
        const double elapsed = static_cast<double>(m_last.nsecsElapsed()) / 1e6;
        m_last.restart();
        if (m_counting())
            m_lateMs.push_back(std::max(0.0, elapsed - kTimerMs));
    }

    std::function<bool()> m_counting;
    QTimer m_timer;
    QElapsedTimer m_last;
    std::vector<double> m_lateMs;
};

struct TrafficCounts
{
    uint64_t logReceived = 0;
    uint64_t logReplies = 0;
    uint64_t historyReceived = 0;
    uint64_t historyReplies = 0;
};

TrafficCounts CountTraffic(CMainFrame& frame)
{
    TrafficCounts counts;
    const QString received = QStringLiteral("  S1F1  R");
    const QString reply = QStringLiteral("  S1F2  S");
    const QStringList lines = frame.LogView()->toPlainText().split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        counts.logReceived += line.endsWith(received);
        counts.logReplies += line.endsWith(reply);
    }
    const QAbstractItemModel* history = frame.HistoryView()->model();
    for (int row = 0; row < history->rowCount(); ++row) {
        const QString sxfy = history->index(row, 1).data().toString();
        const QString name = history->index(row, 2).data().toString();
        const QString direction = history->index(row, 3).data().toString();
        counts.historyReceived += sxfy == QStringLiteral("S1F1") &&
                                  name == QStringLiteral("recv:S1F1") &&
                                  direction == QStringLiteral("R");
        counts.historyReplies += sxfy == QStringLiteral("S1F2") &&
                                 name == QStringLiteral("On Line Data") &&
                                 direction == QStringLiteral("S");
    }
    return counts;
}

bool Report(const char* what, double value, const char* relation, double target, bool met)
{
    std::printf("target %-58s %12.2f %s %-8g %s\n", what, value, relation, target,
                met ? "met" : "MISSED");
    return met;
}

uint64_t MessagesOption(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--messages=", 11) == 0)
            return std::max<uint64_t>(std::strtoull(argv[i] + 11, nullptr, 10), 2 * kSpan);
    }
    return 100000;
}

}  // namespace

int main(int argc, char** argv)
{
    const uint64_t messages = MessagesOption(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    int status = 0;
    {
        CMorvaneApp morvane;
        const int port = FreePort();
        if (!SetUpAnsweringSimulator(morvane, port)) {
            std::fprintf(stderr, "the main window did not start\n");
            return 1;
        }
        CMainFrame& frame = *morvane.MainFrame();
        frame.OnCommand(ID_COMM_ENABLE);

        FloodPeer peer(messages);
        LatenessProbe probe([&] { return peer.Flooding(); });
        const long residentBefore = ResidentBytes();
        bool flooded = false;
        std::thread peerThread([&] {
            flooded = peer.Run(port);
            QMetaObject::invokeMethod(&application, [] { QApplication::quit(); },
                                      Qt::QueuedConnection);
        });
        application.exec();
        peerThread.join();
        // The last replies' entries are written before the peer hears of them.
        QApplication::processEvents();
        const long residentAfter = ResidentBytes();

        const uint64_t answered = peer.Answered();
        const TrafficCounts counts = CountTraffic(frame);
        std::printf("replies %llu of %llu; log: %llu received, %llu replies; history: %llu "
                    "received, %llu replies\n",
                    static_cast<unsigned long long>(answered),
                    static_cast<unsigned long long>(messages),
                    static_cast<unsigned long long>(counts.logReceived),
                    static_cast<unsigned long long>(counts.logReplies),
                    static_cast<unsigned long long>(counts.historyReceived),
                    static_cast<unsigned long long>(counts.historyReplies));
        if (!flooded || answered != messages || counts.logReceived != messages ||
            counts.logReplies != messages || counts.historyReceived != messages ||
            counts.historyReplies != messages) {
            std::fprintf(stderr, "the flood failed or the log and history miss messages\n");
            return 1;
        }

        const double total = Seconds(peer.ReplyTime(messages) - peer.ReplyTime(0));
        const double first = Seconds(peer.ReplyTime(kSpan) - peer.ReplyTime(0)) / kSpan;
        const double last =
            Seconds(peer.ReplyTime(messages) - peer.ReplyTime(messages - kSpan)) / kSpan;
        const double rate = static_cast<double>(messages) / total;
        const double bytesPerPair =
            static_cast<double>(residentAfter - residentBefore) / static_cast<double>(messages);
        std::printf("run %.2f s; per message: first %llu %.1f us, last %llu %.1f us; resident "
                    "%.1f MiB -> %.1f MiB; timer lateness: %zu samples, p50 %.1f ms, max "
                    "%.1f ms\n",
                    total, static_cast<unsigned long long>(kSpan), first * 1e6,
                    static_cast<unsigned long long>(kSpan), last * 1e6, residentBefore / 1048576.0,
                    residentAfter / 1048576.0, probe.Samples(), probe.Percentile(50), probe.Max());

        bool met = true;
        met &= Report("automatic replies per second, whole run", rate, ">=", kRateTarget,
                      rate >= kRateTarget);
        met &= Report("time per message, last 10000 / first 10000", last / first, "<=",
                      kSlowdownTarget, last / first <= kSlowdownTarget);
        met &= Report("resident growth per message pair, bytes", bytesPerPair, "<=",
                      kBytesPerPairTarget, bytesPerPair <= kBytesPerPairTarget);
        met &= Report("window thread timer lateness p99, ms", probe.Percentile(99), "<=",
                      kLatenessTarget, probe.Percentile(99) <= kLatenessTarget);
        status = met ? 0 : 2;
    }
    return status;
}
