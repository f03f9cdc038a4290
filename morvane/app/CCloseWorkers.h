#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

// The threads that release the Kest interface object when communication is
// closed. They are kept, never detached, so that no release outlives the
// document that started it.
//
// Threads: Start, JoinAll and WhenAllEnded are called on the window thread
// only; the list of workers needs no lock. Each worker sets
// its own done flag. m_mutex guards m_running and m_whenAllEnded, which the
// window thread and the workers share.
class CCloseWorkers
{
public:
    CCloseWorkers() = default;
    ~CCloseWorkers() { JoinAll(); }
    CCloseWorkers(const CCloseWorkers&) = delete;
    CCloseWorkers& operator=(const CCloseWorkers&) = delete;

    // Runs `work` on a new thread; false when no thread could be made (the
    // work is then not done). Workers that have ended are joined first.
    bool Start(std::function<void()> work);

    // Waits for every worker started so far.
    void JoinAll();
    // True while a worker has not ended. Never waits, so the window thread
    // can ask while releases may be waiting for it.
    bool AnyRunning() const;

    // Keeps `then` for the last running worker to run, on its own thread, once
    // its work is done; false (and `then` dropped) when no worker runs. A later
    // call replaces what was kept.
    bool WhenAllEnded(std::function<void()> then);

private:
    struct Worker
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
    };

    void JoinEnded();
    void WorkEnded();

    std::list<Worker> m_workers;
    std::mutex m_mutex;
    int m_running = 0;
    std::function<void()> m_whenAllEnded;
};
