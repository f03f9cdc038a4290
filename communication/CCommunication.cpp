#include "communication/CCommunication.h"

#include <new>

#include "communication/CActiveSocket.h"
#include "communication/CPassiveSocket.h"
#include "runtime/vAutoLock.h"

void CCommunication::Release()
{
    Close();
    {
        // A sender that found no endpoint may still be leaving the lock.
        vAutoLock guard(&m_lock);
    }
    delete this;
}

int64_t CCommunication::Start(const START_PARAM* param)
{
    vAutoLock run(&m_runLock);
    // POSIX sockets need no library start-up; SIGPIPE is avoided per send.
    m_bSocketLibraryStarted = true;
    if (param == nullptr)
        return COMM_ERR_NO_SOCKET_OBJECT;
    {
        vAutoLock guard(&m_lock);
        if (m_pSocket != nullptr)
            return COMM_ERR_ALREADY_STARTED;
    }
    std::unique_ptr<CKestSocket> endpoint = CreateEndpoint(*param);
    if (endpoint == nullptr)
        return COMM_ERR_NO_SOCKET_OBJECT;
    // Published before it starts: its thread may report a session before
    // Start returns, and the engine answers "state_Connect" with a send at
    // once. Until a session exists the endpoint itself refuses sends.
    CKestSocket* starting = endpoint.get();
    {
        vAutoLock guard(&m_lock);
        m_pSocket = std::move(endpoint);
    }
    const int result = starting->Start(param);
    if (result != COMM_OK) {
        {
            vAutoLock guard(&m_lock);
            endpoint.swap(m_pSocket);
        }
        WaitForSenders();
    }
    return result;
}

std::unique_ptr<CKestSocket> CCommunication::CreateEndpoint(const START_PARAM& param)
{
    std::unique_ptr<CKestSocket> endpoint;
    try {
        if (param.passiveMode != 0)
            endpoint = std::make_unique<CPassiveSocket>();
        else
            endpoint = std::make_unique<CActiveSocket>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // Callbacks are handed over here only: a later registration takes
    // effect at the next Start.
    vAutoLock guard(&m_lock);
    if (auto found = m_callbacks.find(COMM_EVENT_RECEIVE); found != m_callbacks.end())
        endpoint->SetReceiveProc(found->second.fn, found->second.user);
    if (auto found = m_callbacks.find(COMM_EVENT_STATE); found != m_callbacks.end())
        endpoint->SetStateProc(found->second.fn, found->second.user);
    return endpoint;
}

int64_t CCommunication::Reserved1(int)
{
    return COMM_OK;
}

void CCommunication::Close()
{
    vAutoLock run(&m_runLock);
    std::unique_ptr<CKestSocket> endpoint;
    {
        vAutoLock guard(&m_lock);
        endpoint.swap(m_pSocket);
    }
    if (endpoint == nullptr)
        return;
    endpoint->Stop();
    WaitForSenders();
}

void CCommunication::WaitForSenders()
{
    // No sender can join any more (m_pSocket is null), so the count only falls.
    for (;;) {
        {
            vAutoLock guard(&m_lock);
            if (m_nSenders == 0)
                return;
        }
        m_hNoSenders.Wait(-1);
    }
}

void CCommunication::Reserved2() {}

int64_t CCommunication::Send(const void* data, int len)
{
    return SendWithin(data, len, -1, -1);
}

int64_t CCommunication::SendWithin(const void* data, int len, int stallMs, int totalMs)
{
    CKestSocket* endpoint = nullptr;
    {
        vAutoLock guard(&m_lock);
        if (m_pSocket == nullptr)
            return COMM_ERR_SEND;  // not started: nothing was sent
        endpoint = m_pSocket.get();
        if (m_nSenders++ == 0)
            m_hNoSenders.Reset();
    }
    const int result = endpoint->SendWithin(data, len, {stallMs, totalMs});
    vAutoLock guard(&m_lock);
    if (--m_nSenders == 0)
        m_hNoSenders.Set();
    return result;
}

int64_t CCommunication::RegisterCallback(const char* name, CommEventProc fn, void* user)
{
    if (name == nullptr || *name == '\0')
        return COMM_ERR_CALLBACK_NAME;
    vAutoLock guard(&m_lock);
    m_callbacks.emplace(name, WheneverProcData{fn, user});  // the first registration stays
    return COMM_OK;
}
