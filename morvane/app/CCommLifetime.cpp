#include "morvane/app/CCommLifetime.h"

#include <utility>

#include "morvane/app/CKestHandle.h"
#include "morvane/app/KestBinding.h"
#include "platform/Thread.h"

CCommLifetime::CCommLifetime(CCallbackBridge::PostFunction post, std::thread::id windowThread)
    : m_bridge(std::move(post), windowThread)
{
}

CCommLifetime::~CCommLifetime()
{
    ShutDown();
}

void CCommLifetime::Enable(std::function<void()> enable)
{
    if (m_shutDown)
        return;
    if (Closing()) {
        m_waitingEnable = std::move(enable);
        return;
    }
    m_waitingEnable = nullptr;
    enable();
}

void CCommLifetime::Close()
{
    m_waitingEnable = nullptr;
    CKestExport* object = g_kestSlot.Take();
    if (object == nullptr)
        return;
    const auto worker = m_closes.emplace(m_closes.end());
    if (platform::StartThread(*worker, [this, object, worker] {
            g_kestSlot.ReleaseTaken(object);
            m_bridge.Post([this, worker] { OnCloseEnded(worker); });
        }))
        return;
    // No thread to release it on: communication stays as it was. Nothing can
    // have been put in place meanwhile, only this thread does that.
    m_closes.erase(worker);
    g_kestSlot.PutBack(object);
}

void CCommLifetime::OnCloseEnded(std::list<std::thread>::iterator worker)
{
    // The worker posted this as its last step: the join is short.
    platform::JoinThread(*worker);
    m_closes.erase(worker);
    if (m_closes.empty() && m_waitingEnable)
        std::exchange(m_waitingEnable, nullptr)();
}

bool CCommLifetime::RunLater(std::function<void()> work, std::function<void()> done)
{
    if (m_shutDown)
        return false;
    const auto worker = m_sends.emplace(m_sends.end());
    if (platform::StartThread(*worker, [this, worker, work = std::move(work),
                                        done = std::move(done)]() mutable {
            work();
            // The worker posted this as its last step: the join is short.
            m_bridge.Post([this, worker, done = std::move(done)] {
                platform::JoinThread(*worker);
                m_sends.erase(worker);
                done();
            });
        }))
        return true;
    m_sends.erase(worker);
    return false;
}

void CCommLifetime::ShutDown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    m_waitingEnable = nullptr;
    m_bridge.Shut();
    CKestHandle().Release();
    for (std::list<std::thread>* workers : {&m_closes, &m_sends}) {
        for (std::thread& worker : *workers)
            platform::JoinThread(worker);
        workers->clear();
    }
    g_importManage.Unload();
}
