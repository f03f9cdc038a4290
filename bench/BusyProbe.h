#pragma once

// The window thread's longest stretch away from its event loop while
// something runs (a 1 ms timer's longest gap). The stretch so far can be
// read from any thread, so that a watchdog can tell how long a window that
// hangs has been gone.
//
// Threads: Run on the window thread; LongestSoFarMs from any thread (the
// figures are atomics).

#include <QAbstractEventDispatcher>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

class BusyProbe
{
public:
    // Runs the window thread's event loop from `start` until `finished` has
    // held for kIdleTurns turns in a row, or `longest` has passed (then
    // TimedOut() holds); returns the longest stretch in milliseconds.
    // Running() holds meanwhile.
    double Run(const std::function<void()>& start, const std::function<bool()>& finished,
               std::chrono::milliseconds longest)
    {
        const int64_t deadline = NowNs() + longest.count() * 1000000;
        m_timedOut = false;
        m_longestNs = 0;
        m_lastTickNs = NowNs();
        m_running = true;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [this] { Tick(); });
        tick.start();
        start();
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        for (int idle = 0; idle < kIdleTurns;) {
            dispatcher->processEvents(QEventLoop::WaitForMoreEvents);
            idle = finished() ? idle + 1 : 0;
            if (idle == 0 && NowNs() > deadline) {
                m_timedOut = true;
                break;
            }
        }
        Tick();
        m_running = false;
        return static_cast<double>(m_longestNs.load()) / 1e6;
    }

    bool TimedOut() const { return m_timedOut; }
    bool Running() const { return m_running; }

    double LongestSoFarMs() const
    {
        int64_t longest = m_longestNs.load();
        if (m_running)
            longest = std::max(longest, NowNs() - m_lastTickNs.load());
        return static_cast<double>(longest) / 1e6;
    }

private:
    static constexpr int kIdleTurns = 20;

    static int64_t NowNs()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    void Tick()
    {
        const int64_t now = NowNs();
        m_longestNs = std::max(m_longestNs.load(), now - m_lastTickNs.load());
        m_lastTickNs = now;
    }

    std::atomic<int64_t> m_longestNs{0};
    std::atomic<int64_t> m_lastTickNs{0};
    std::atomic<bool> m_running{false};
    bool m_timedOut = false;
};
