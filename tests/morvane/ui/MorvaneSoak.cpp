// Soak: the main window (offscreen) answers 100000 S1F1 W from a Quenlet peer
// with its "auto" S1F2. Every received message is in the history exactly
// once (each carries its own number) and so is every reply; after a close,
// the descriptors and threads are back at their count before enabling. Runs
// only with the ctest label "soak".
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

#include "AnsweringSimulator.h"
#include "CountingPeer.h"
#include "FreePort.h"
#include "morvane/app/CMorvaneDoc.h"
#include "morvane/app/MorvaneIds.h"
#include "morvane/ui/CMainFrame.h"
#include "morvane/ui/CMorvaneApp.h"
#include "morvane/ui/CRecvSendHistoryView.h"
#include "quenlet/quenlet.h"

namespace {

using namespace std::chrono_literals;
constexpr uint32_t kMessages = 100000;
constexpr uint32_t kWarmUpMessages = 1000;
constexpr int kGenerousMs = 60000;

// Qt's painting keeps a pool of threads (each with an eventfd) that grows
// and shrinks on its own; what the program and its libraries hold are the
// other threads and the sockets and pipes.
bool IsPaintingPool(const std::filesystem::path& task)
{
    std::ifstream comm(task / "comm");
    std::string name;
    std::getline(comm, name);
    return name == "Thread (pooled)";
}

std::size_t CountThreads()
{
    std::size_t count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        count += !IsPaintingPool(task.path());
    return count;
}

std::size_t CountDescriptors()
{
    std::size_t count = 0;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(fd.path(), error).string();
        count += target != "anon_inode:[eventfd]";
    }
    return count;
}

// Runs the window thread's event loop until `done` or the time is up.
// (QTest::qWaitFor sleeps between its looks, which would pace the flood.)
template <typename Done>
bool WaitFor(Done done, int timeoutMs)
{
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (done())
            loop.quit();
    });
    look.start(5);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (!done())
        loop.exec();
    return done();
}

// Sends S1F1 W carrying U4 0 .. count-1, at most 64 unanswered, from a thread
// of its own. m_done and m_ok are the flood thread's, m_done read under
// m_mutex.
class NumberedPeer : public CountingPeer
{
public:
    NumberedPeer(int port, uint32_t count) : CountingPeer(port, 1000)
    {
        m_thread = std::thread([this, count] { m_ok = Flood(count); });
    }
    ~NumberedPeer() override { Join(); }

    bool Done()
    {
        std::lock_guard guard(m_mutex);
        return m_done;
    }
    // True when every message was sent and answered.
    bool Join()
    {
        if (m_thread.joinable())
            m_thread.join();
        return m_ok;
    }

private:
    bool Flood(uint32_t count)
    {
        bool ok;
        {
            std::unique_lock guard(m_mutex);
            ok = m_changed.wait_for(guard, 30s, [&] { return m_selections > 0; });
        }
        for (uint32_t number = 0; ok && number < count; ++number) {
            {
                std::unique_lock guard(m_mutex);
                ok = m_changed.wait_for(guard, 30s, [&] { return number - m_answered < 64; });
            }
            void* body = QL_CreateDataObject();
            QL_DataItemAddU4(body, 1, &number);
            SECS_MSG_INFO info{};
            info.stream = 1;
            info.function = 1;
            info.wbit = 1;
            ok = ok && QL_SendAsyncMessage(m_comm, &info, body) == 0;
            QL_DelereDataObject(body);
        }
        std::unique_lock guard(m_mutex);
        ok = ok && m_changed.wait_for(guard, 60s, [&] { return m_answered >= count; });
        m_done = true;
        return ok;
    }

    bool m_done = false;
    bool m_ok = false;
    std::thread m_thread;
};

// One enabling, a flood of `count` numbered messages, and a close, with the
// window thread running throughout.
void RunRound(CMorvaneApp& app, int port, uint32_t count)
{
    CMainFrame& frame = *app.MainFrame();
    frame.OnCommand(ID_COMM_ENABLE);
    {
        NumberedPeer peer(port, count);
        ASSERT_TRUE(WaitFor([&] { return peer.Done(); }, 20 * kGenerousMs));
        ASSERT_TRUE(peer.Join()) << "answered " << peer.Answered() << " of " << count;
        // The last replies' rows are written before the peer hears of them.
        WaitFor([] { return false; }, 50);
    }
    frame.OnCommand(ID_COMM_CLOSE);
    ASSERT_TRUE(WaitFor([&] { return !app.Document()->Comm().Closing(); }, kGenerousMs));
}

bool BackTo(std::size_t fds, std::size_t threads)
{
    return WaitFor(
        [&] {
            return CountDescriptors() <= fds && CountThreads() <= threads;
        },
        5000);
}

TEST(MorvaneSoak, HundredThousandAutomaticRepliesEachInTheHistoryOnce)
{
    const int port = FreePort();
    ASSERT_NE(port, 0);
    CMorvaneApp app;
    ASSERT_TRUE(SetUpAnsweringSimulator(app, port));
    const QAbstractItemModel* history = app.MainFrame()->HistoryView()->model();

    // A first round starts what lives as long as the process (the engine's
    // timer thread, loaded libraries).
    RunRound(app, port, kWarmUpMessages);
    const std::size_t fds = CountDescriptors();
    const std::size_t threads = CountThreads();
    const int first = history->rowCount();

    RunRound(app, port, kMessages);
    EXPECT_TRUE(BackTo(fds, threads))
        << "descriptors " << CountDescriptors() << " (before " << fds << "), threads "
        << CountThreads() << " (before " << threads << ")";

    std::vector<int> seen(kMessages, 0);
    uint32_t replies = 0;
    uint32_t strays = 0;
    for (int row = first; row < history->rowCount(); ++row) {
        const QString name = history->index(row, 2).data().toString();
        const QString sml = history->index(row, 4).data().toString();
        if (name == QStringLiteral("On Line Data")) {
            ++replies;
            continue;
        }
        // "<U4[1] 12345 >"
        const QStringList parts = sml.split(QLatin1Char(' '));
        bool ok = false;
        const uint32_t number = parts.size() == 3 ? parts[1].toUInt(&ok) : 0;
        if (name != QStringLiteral("recv:S1F1") || !ok || number >= kMessages)
            ++strays;
        else
            ++seen[number];
    }
    EXPECT_EQ(strays, 0u);
    EXPECT_EQ(replies, kMessages);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), static_cast<long>(kMessages))
        << "messages not in the history exactly once";
}

}  // namespace
