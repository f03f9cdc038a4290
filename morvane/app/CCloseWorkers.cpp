#include "morvane/app/CCloseWorkers.h"

#include "platform/Thread.h"

bool CCloseWorkers::Start(std::function<void()> work)
{
    JoinEnded();
    Worker worker;
    auto done = worker.done;
    if (!platform::StartThread(worker.thread, [work = std::move(work), done] {
            work();
            done->store(true);
        }))
        return false;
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
