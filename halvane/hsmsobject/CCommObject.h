#pragma once

#include <atomic>
#include <functional>
#include <shared_mutex>

#include "communication/CCommunicationExport.h"

// The one Communication transport object of an engine object.
// Threads: senders (user threads, dispatchers, the linktest thread, the
// transport's receive thread) call Send at any time; Open and
// RegisterCallback come from Start; Close and Release from the releasing
// thread (Close also from the thread that closes the engine).
// m_useLock guards m_pComm: users of the transport share it, Release takes
// it alone only after Close has woken every sender, so no sender ever
// touches a transport object that is being destroyed. A send's gate lock is
// taken inside m_useLock (shared).
class CCommObject {
public:
    // Binds the "Communication" library and creates a transport object;
    // none when the library or its export is missing.
    CCommObject();
    // Takes over a transport object of the caller's (tests use fakes).
    explicit CCommObject(CCommunicationExport* transport);
    CCommObject(const CCommObject&) = delete;
    CCommObject& operator=(const CCommObject&) = delete;
    virtual ~CCommObject();

    // Close, then destroys the transport object.
    virtual void Release();

    int Open(START_PARAM param);
    int RegisterCallback(const char* name, CommEventProc fn, void* user);
    // A condition a send must meet, asked with `turn` held shared; the lock
    // stays held until the frame is written, so that nothing that takes it
    // alone comes between the check and the send.
    struct Gate {
        std::shared_mutex* turn;
        std::function<bool()> admit;
        int refused;  // the result when admit() fails; nothing is sent
    };

    // Sends one frame: stallMs without progress ends the connection, the
    // whole send returns within totalMs (negative: no limit).
    int Send(const void* frame, int length, int stallMs = -1, int totalMs = -1,
             const Gate* gate = nullptr);
    // Closes the endpoint (a sender blocked in it returns); every later
    // send fails with HSMS_ERR_NO_COMM. The transport object stays.
    void Close();
    bool HasTransport() const;

private:
    mutable std::shared_mutex m_useLock;
    // Set by Close: senders stop queueing for the transport, so Release's
    // exclusive step cannot be starved by a thread that sends in a loop.
    std::atomic<bool> m_bClosed{false};
    CCommunicationExport* m_pComm = nullptr;
};
