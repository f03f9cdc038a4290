#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// Stands for the window thread of a document whose test has no Kest thread
// calling back: the tasks handed to it are dropped.
inline void DropWindowTask(std::function<void()>) {}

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
