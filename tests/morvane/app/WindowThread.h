#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// Stands for the window thread of a document whose test has no Kest thread
// calling back: the tasks handed to it are dropped.
inline void DropWindowTask(std::function<void()>) {}

// Stands for the window thread of a document on the test's own thread: the
// tasks handed to it (a send worker's result, say) wait until the test runs
// them. m_mutex guards the queue.
class QueuedWindowTasks
{
public:
    std::function<void(std::function<void()>)> Post()
    {
        return [this](std::function<void()> task) {
            std::lock_guard guard(m_mutex);
            m_tasks.push_back(std::move(task));
            m_changed.notify_all();
        };
    }
    // Runs the tasks as they come until `done` holds; false when that takes
    // longer than any slow machine needs.
    bool RunUntil(const std::function<bool()>& done);

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_tasks;
};

// A thread that runs posted tasks in order, standing in for the window
// thread. m_mutex guards the queue and the stop flag.
class WindowThread
{
public:
    WindowThread();
    ~WindowThread();
    WindowThread(const WindowThread&) = delete;
    WindowThread& operator=(const WindowThread&) = delete;

    void Post(std::function<void()> task);
    // Runs `task` on the window thread and waits for it.
    void Run(const std::function<void()>& task);
    std::thread::id Id() const { return m_thread.get_id(); }

private:
    void Loop();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_tasks;
    bool m_stop = false;
    std::thread m_thread;
};
