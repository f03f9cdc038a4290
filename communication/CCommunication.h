#pragma once

#include <map>
#include <memory>
#include <string>

#include "communication/CCommunicationExport.h"
#include "communication/CKestSocket.h"
#include "communication/WheneverProcData.h"
#include "runtime/vCritical.h"

// The transport object behind CCommunicationExport: keeps the callbacks by
// event name and creates the active or passive endpoint at Start, ending
// it at Close.
//
// Threads: Start, Close and Release come from the controlling thread; Send
// from any thread, also during Close; RegisterCallback from any thread.
// Locks: m_lock guards m_callbacks and m_pSocket and is held only briefly;
// m_runLock serialises Start and Close, and is held while the endpoint
// starts and stops. A sender holds its own reference to the endpoint for
// the length of its Send, so Close never frees an endpoint under a sender:
// it stops it (the socket is shut down, so a blocked send returns at once)
// and the last reference frees it.
class CCommunication final : public CCommunicationExport {
public:
    CCommunication() = default;

    void Release() override;
    int64_t Start(const START_PARAM* param) override;
    int64_t Reserved1(int value) override;
    void Close() override;
    void Reserved2() override;
    int64_t Send(const void* data, int len) override;
    int64_t RegisterCallback(const char* name, CommEventProc fn, void* user) override;

private:
    ~CCommunication() = default;

    std::shared_ptr<CKestSocket> CreateEndpoint(const START_PARAM& param);
    std::shared_ptr<CKestSocket> CurrentEndpoint();

    vCritical m_lock;
    vCritical m_runLock;
    std::map<std::string, WheneverProcData> m_callbacks;
    std::shared_ptr<CKestSocket> m_pSocket;
    bool m_bSocketLibraryStarted = false;
};
