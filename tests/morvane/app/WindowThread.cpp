/*
 * Runs posted tasks one at a time on a thread of its own, in the order they were posted; the test
 * thread can hand a task over, or hand it over and wait for it. QueuedWindowTasks runs its queue
 * on whichever thread calls RunUntil instead. Both keep a deque guarded by a mutex and wake a
 * condition variable on each push.
 */
#include "WindowThread.h"

#include <chrono>
#include <future>

// m_thread is declared last, so the queue, mutex and flag exist before Loop starts on the new
// thread.
WindowThread::WindowThread() : m_thread([this] { Loop(); }) {}

WindowThread::~WindowThread()
{
    {
        std::lock_guard guard(m_mutex);
        // The stop flag is set under the lock. Loop still drains any queued tasks before it
        // returns, because it leaves only when the queue is empty.
        m_stop = true;
        m_changed.notify_all();
    }
    m_thread.join();
}

void WindowThread::Post(std::function<void()> task)
{
    std::lock_guard guard(m_mutex);
    m_tasks.push_back(std::move(task));
    m_changed.notify_all();
}

void WindowThread::Run(const std::function<void()>& task)
{
    // The promise and `task` live in this frame, and the wait below keeps them alive until the
    // posted lambda has run. Called from the window thread itself, this would wait forever, since
    // the task queues behind the running one.
    std::promise<void> done;
    Post([&] {
        task();
        done.set_value();
    });
    done.get_future().wait();
}

void WindowThread::Loop()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return m_stop || !m_tasks.empty(); });
            if (m_tasks.empty())
                return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        // The task runs outside the lock, so it may Post further tasks.
        task();
    }
}

bool QueuedWindowTasks::RunUntil(const std::function<bool()>& done)
{
    // There is one deadline for the whole run, thirty seconds in all, not one per task.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        std::function<void()> task;
        {
            std::unique_lock lock(m_mutex);
            // Returns false when no task comes before the deadline; `done` is checked before each
            // task, so a condition that already holds runs none.
            if (!m_changed.wait_until(lock, deadline, [&] { return !m_tasks.empty(); }))
                return false;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        task();
    }
    return true;
}
