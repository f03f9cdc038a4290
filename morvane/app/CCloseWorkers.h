#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <thread>

// The threads that release the Kest interface object when communication is
// closed. They are kept, never detached, so that no release outlives the
// document that started it.
//
// Threads: Start and JoinAll are called on the window thread only and need no
// lock; each worker only sets its own done flag.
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

private:
    struct Worker
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
    };

    void JoinEnded();

    std::list<Worker> m_workers;
};
