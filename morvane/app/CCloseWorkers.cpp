/*
 * Runs each release on its own kept thread and counts the workers still running under m_mutex.
 * Each worker marks its own done flag. The window thread joins ended workers lazily on the next
 * Start, or all of them on JoinAll. The last worker to end runs the callback kept by WhenAllEnded.
 */
#include "morvane/app/CCloseWorkers.h"

#include "platform/Thread.h"

bool CCloseWorkers::Start(std::function<void()> work)
{
    JoinEnded();
    Worker worker;
    // The thread's lambda keeps its own copy of the flag, because `worker` is moved into the list
    // only after the thread has started.
    auto done = worker.done;
    {
        std::lock_guard guard(m_mutex);
        // Raised before the thread exists, so the worker's decrement in WorkEnded always follows
        // it.
        ++m_running;
    }
    if (!platform::StartThread(worker.thread, [this, work = std::move(work), done] {
            work();
            WorkEnded();
            // Set last, so a worker found done has already run any kept callback, and joining it
            // does not wait long.
            done->store(true);
        })) {
        std::lock_guard guard(m_mutex);
        --m_running;
        return false;
    }
    m_workers.push_back(std::move(worker));
    return true;
}

void CCloseWorkers::JoinAll()
{
    for (Worker& worker : m_workers)
        platform::JoinThread(worker.thread);
    m_workers.clear();
}

bool CCloseWorkers::AnyRunning() const
{
    for (const Worker& worker : m_workers) {
        if (!worker.done->load())
            return true;
    }
    return false;
}

void CCloseWorkers::JoinEnded()
{
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        if (it->done->load()) {
            platform::JoinThread(it->thread);
            it = m_workers.erase(it);
        } else {
            ++it;
        }
    }
}

bool CCloseWorkers::WhenAllEnded(std::function<void()> then)
{
    std::lock_guard guard(m_mutex);
    // With no worker running, none would ever run `then`.
    if (m_running == 0)
        return false;
    m_whenAllEnded = std::move(then);
    return true;
}

void CCloseWorkers::WorkEnded()
{
    std::function<void()> then;
    {
        std::lock_guard guard(m_mutex);
        if (--m_running == 0)
            then.swap(m_whenAllEnded);
    }
    // Outside the lock: it may wait for the window thread, which may be
    // asking WhenAllEnded meanwhile.
    if (then)
        then();
}
