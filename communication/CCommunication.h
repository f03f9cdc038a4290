#pragma once

#include <map>
#include <memory>
#include <string>

#include "communication/CCommunicationExport.h"
#include "communication/CKestSocket.h"
#include "communication/WheneverProcData.h"
#include "platform/Event.h"
#include "runtime/vCritical.h"

// The transport object behind CCommunicationExport: keeps the callbacks by
// event name and creates the active or passive endpoint at Start, ending
// it at Close.
//
// Threads: Start, Close and Release come from the controlling thread; Send
// from any thread, also while Close or Release runs; RegisterCallback from
// any thread.
// Locks: m_lock guards m_callbacks, m_pSocket and m_nSenders and is held
// only briefly; m_runLock serialises Start and Close and is held while the
// endpoint starts and stops. A sender counts itself in m_nSenders while it
// uses the endpoint; Close takes the endpoint away (later senders get
// COMM_ERR_SEND), stops it, which shuts the socket down so a blocked send
// returns, and frees it only once no sender uses it. Release also waits
// for senders still inside Send before the object goes.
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
    int64_t SendWithin(const void* data, int len, int stallMs, int totalMs) override;

private:
    ~CCommunication() = default;

    std::unique_ptr<CKestSocket> CreateEndpoint(const START_PARAM& param);
    void WaitForSenders();

    vCritical m_lock;
    vCritical m_runLock;
    std::map<std::string, WheneverProcData> m_callbacks;
    std::unique_ptr<CKestSocket> m_pSocket;
    int m_nSenders = 0;
    platform::ManualResetEvent m_hNoSenders{true};  // set while m_nSenders is 0
    bool m_bSocketLibraryStarted = false;
};
