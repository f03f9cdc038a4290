#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "communication/CCommunicationExport.h"
#include "halvane/commonfunc/HSMS_HEADER.h"

// What a fake transport saw and did, kept by the test beyond the engine's
// release of the transport object. The engine's sends and the user
// callbacks that tests register through RecordEvent all land in one
// timeline, in the order they happened:
//   "sent <header hex>[ <body hex>]"
//   "state <name>"          whenever_State
//   "recv S1F1 W1 sb=5 dev=0 <body hex>"   whenever_Receive
// Any thread.
class FakeWire {
public:
    // The test plays the transport's receive thread.
    void Receive(const HSMS_HEADER& header, const std::vector<uint8_t>& body = {});
    void Receive(const std::vector<uint8_t>& headerBytes, const std::vector<uint8_t>& body = {});
    void State(const char* stateName);

    void Note(std::string entry);
    std::vector<std::string> Timeline();
    void ClearTimeline();
    // Waits until the timeline holds at least count entries; false on time-out.
    bool WaitTimeline(size_t count, int timeoutMs);
    // Waits for an entry that starts with prefix, at or after index from.
    // Returns its index, or -1 on time-out.
    int WaitFor(const std::string& prefix, size_t from, int timeoutMs);
    // Waits for an entry that contains text anywhere; its index or -1.
    int WaitContains(const std::string& text, int timeoutMs);

    std::vector<std::vector<uint8_t>> SentFrames();
    std::vector<uint8_t> LastSentHeader();

    // As the real transport, whose release waits for the threads that call
    // the engine: a release waits until the test's calls of Receive and
    // State have returned.
    void SetReleaseWaitsForCalls(bool wait);
    void SetSendResult(int64_t result);
    void SetStartResult(int64_t result);
    bool HasStarted();
    START_PARAM StartParam();
    bool IsReleased();
    int SendCount();

    // As the transport.
    int64_t OnStart(const START_PARAM* param);
    int64_t OnSend(const void* data, int len);
    int64_t OnRegister(const char* name, CommEventProc fn, void* user);
    void OnClose();
    void OnRelease();

private:
    struct Proc {
        CommEventProc fn = nullptr;
        void* user = nullptr;
    };
    Proc Enter(bool receive);
    void Leave();

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_timeline;
    std::vector<std::vector<uint8_t>> m_sent;
    Proc m_receive;
    Proc m_state;
    int64_t m_sendResult = 0;
    int64_t m_startResult = 0;
    bool m_started = false;
    bool m_released = false;
    bool m_releaseWaitsForCalls = false;
    int m_calls = 0;  // Receive and State calls under way
    START_PARAM m_param{};
};

// A transport object over a FakeWire; destroys itself on Release.
class FakeTransport final : public CCommunicationExport {
public:
    explicit FakeTransport(std::shared_ptr<FakeWire> wire) : m_wire(std::move(wire)) {}

    void Release() override;
    int64_t Start(const START_PARAM* param) override { return m_wire->OnStart(param); }
    int64_t Reserved1(int) override { return 0; }
    void Close() override { m_wire->OnClose(); }
    void Reserved2() override {}
    int64_t Send(const void* data, int len) override { return m_wire->OnSend(data, len); }
    int64_t SendWithin(const void* data, int len, int, int) override
    {
        return m_wire->OnSend(data, len);
    }
    int64_t RegisterCallback(const char* name, CommEventProc fn, void* user) override
    {
        return m_wire->OnRegister(name, fn, user);
    }

private:
    ~FakeTransport() = default;
    std::shared_ptr<FakeWire> m_wire;
};

std::string Hex(const void* data, size_t length);
std::string Hex(const std::vector<uint8_t>& bytes);
// "FF FF 00 ..." (blanks optional) to bytes.
std::vector<uint8_t> Bytes(const std::string& hex);

// The timeline entry of a user callback's event (see FakeWire).
std::string EventEntry(const char* eventName, const void* param1, int len1, const void* param2,
                       int len2);

// An HsmsEventProc that writes each event into the FakeWire given as user.
extern "C" int RecordEvent(const char* eventName, const void* param1, int len1,
                           const void* param2, int len2, void* user);
