/*
 * Wraps one transport object so that sends, registrations and closing can run on many threads
 * while its destruction waits for every use in flight. Calls share m_useLock. Release takes it
 * alone only after Close has flagged the object closed and woken blocked senders.
 */
#include "halvane/hsmsobject/CCommObject.h"

#include <mutex>
#include <utility>

#include "halvane/hsmsobject/HalvaneCodes.h"
#include "halvane/hsmsobject/HalvaneImport.h"

CCommObject::CCommObject()
    : m_pComm(static_cast<CCommunicationExport*>(HalvaneImport().GetInterface()))
{
}

CCommObject::CCommObject(CCommunicationExport* transport) : m_pComm(transport) {}

CCommObject::~CCommObject()
{
    Release();
}

void CCommObject::Release()
{
    Close();
    CCommunicationExport* comm = nullptr;
    {
        // This waits until every call holding m_useLock shared has returned. Afterwards m_pComm is
        // null, and each later call returns HSMS_ERR_NO_COMM.
        std::unique_lock<std::shared_mutex> sole(m_useLock);
        comm = std::exchange(m_pComm, nullptr);
    }
    // The object is destroyed outside the lock. A second Release, as from the destructor, finds
    // null and does nothing.
    if (comm != nullptr)
        comm->Release();
}

int CCommObject::Open(START_PARAM param)
{
    std::shared_lock<std::shared_mutex> use(m_useLock);
    if (m_pComm == nullptr)
        return HSMS_ERR_NO_COMM;
    return static_cast<int>(m_pComm->Start(&param));
}

int CCommObject::RegisterCallback(const char* name, CommEventProc fn, void* user)
{
    std::shared_lock<std::shared_mutex> use(m_useLock);
    if (m_pComm == nullptr)
        return HSMS_ERR_NO_COMM;
    return static_cast<int>(m_pComm->RegisterCallback(name, fn, user));
}

int CCommObject::Send(const void* frame, int length, int stallMs, int totalMs, const Gate* gate)
{
    if (m_bClosed.load())
        return HSMS_ERR_NO_COMM;
    std::shared_lock<std::shared_mutex> use(m_useLock);
    if (m_pComm == nullptr)
        return HSMS_ERR_NO_COMM;
    std::shared_lock<std::shared_mutex> turn;
    if (gate != nullptr) {
        // The gate lock is taken after m_useLock and held through SendWithin, so admit() and the
        // write see the same gate state.
        turn = std::shared_lock<std::shared_mutex>(*gate->turn);
        if (!gate->admit())
            return gate->refused;
    }
    return static_cast<int>(m_pComm->SendWithin(frame, length, stallMs, totalMs));
}

void CCommObject::Close()
{
    CCommunicationExport* comm = nullptr;
    {
        std::shared_lock<std::shared_mutex> use(m_useLock);
        comm = m_pComm;
    }
    if (comm == nullptr)
        return;
    m_bClosed.store(true);
    // Close raises "state_Disconnect" into the engine, whose callbacks may
    // send: no lock of ours is held meanwhile. Only Release destroys the
    // object, so it stays valid until Release's exclusive step.
    comm->Close();
}

bool CCommObject::HasTransport() const
{
    std::shared_lock<std::shared_mutex> use(m_useLock);
    return m_pComm != nullptr;
}
