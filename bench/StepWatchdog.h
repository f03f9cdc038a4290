#pragma once

// Ends the program when a step of the bench runs longer than it may, or the
// whole run longer than its budget: a window thread that hangs, or works for
// minutes, must not hold up the runs after it. Before it ends the program
// (exit code kWatchdogExit), it hands the step's name and how long it ran
// to `report`, on the watchdog's own thread, which prints what was measured
// so far.
//
// Threads: Begin and the destructor on the bench's thread; the watch on its
// own thread, which also runs `report`. m_lock guards the step and the stop.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class StepWatchdog
{
public:
    using Clock = std::chrono::steady_clock;
    using Report = std::function<void(const std::string& step, double seconds)>;
    static constexpr int kWatchdogExit = 3;

    StepWatchdog(std::chrono::seconds budget, Report report)
        : m_report(std::move(report)), m_end(Clock::now() + budget), m_stepEnd(m_end)
    {
        m_watch = std::thread([this] { Watch(); });
    }

    ~StepWatchdog()
    {
        {
            std::lock_guard guard(m_lock);
            m_stopped = true;
        }
        m_changed.notify_all();
        m_watch.join();
    }

    StepWatchdog(const StepWatchdog&) = delete;
    StepWatchdog& operator=(const StepWatchdog&) = delete;

    // The step now running, and the longest it may run (never beyond the
    // budget of the whole run).
    void Begin(std::string step, std::chrono::seconds longest)
    {
        {
            std::lock_guard guard(m_lock);
            m_step = std::move(step);
            m_stepStart = Clock::now();
            m_stepEnd = std::min(m_end, m_stepStart + longest);
        }
        m_changed.notify_all();
    }

private:
    void Watch()
    {
        std::unique_lock guard(m_lock);
        for (;;) {
            if (m_stopped)
                return;
            if (Clock::now() >= m_stepEnd)
                break;
            m_changed.wait_until(guard, m_stepEnd);
        }
        const std::string step = m_step;
        const double seconds = std::chrono::duration<double>(Clock::now() - m_stepStart).count();
        guard.unlock();
        m_report(step, seconds);
        std::fflush(stdout);
        std::fflush(stderr);
        // The window thread may be stuck anywhere: no destructor may wait for it.
        _exit(kWatchdogExit);
    }

    Report m_report;
    const Clock::time_point m_end;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::string m_step = "starting";
    Clock::time_point m_stepStart = Clock::now();
    Clock::time_point m_stepEnd;
    bool m_stopped = false;
    std::thread m_watch;
};
