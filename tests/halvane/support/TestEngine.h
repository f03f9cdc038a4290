#pragma once

#include <memory>
#include <string>

#include "halvane/hsmsobject/CHsmsOusideInterface.h"
#include "tests/halvane/support/FakeTransport.h"

// An engine object over a fake transport, with both user callbacks
// recording into the wire's timeline. Released when the test ends.
struct TestEngine {
    explicit TestEngine(bool passive = true, LinktestTiming timing = {}, const char* t3 = nullptr)
        : wire(std::make_shared<FakeWire>()),
          engine(new CHsmsOusideInterface(new FakeTransport(wire), timing))
    {
        engine->RegisterCallback("whenever_Receive", RecordEvent, wire.get());
        engine->RegisterCallback("whenever_State", RecordEvent, wire.get());
        engine->SetParam("PassiveMode", passive ? "1" : "0");
        if (t3 != nullptr)
            engine->SetParam("T3", t3);
        startResult = engine->Start();
    }
    ~TestEngine() { Release(); }
    TestEngine(const TestEngine&) = delete;
    TestEngine& operator=(const TestEngine&) = delete;

    void Release()
    {
        if (engine != nullptr)
            engine->Release();
        engine = nullptr;
    }

    // The peer selects the session; returns once "state_Select" was reported.
    bool SelectByPeer(uint32_t systemBytes = 0x100);

    std::shared_ptr<FakeWire> wire;
    CHsmsOusideInterface* engine;
    int64_t startResult = 0;
};

// An engine object over the real transport library, both user callbacks
// recording into `log` (a FakeWire used as a timeline only).
struct RealEngine {
    // Without `record`, the test registers callbacks of its own.
    explicit RealEngine(bool record = true)
        : log(std::make_shared<FakeWire>()), engine(new CHsmsOusideInterface())
    {
        if (record) {
            engine->RegisterCallback("whenever_Receive", RecordEvent, log.get());
            engine->RegisterCallback("whenever_State", RecordEvent, log.get());
        }
    }
    // With its own linktest timing; callbacks as above.
    explicit RealEngine(LinktestTiming timing, bool record = true);
    ~RealEngine() { Release(); }
    RealEngine(const RealEngine&) = delete;
    RealEngine& operator=(const RealEngine&) = delete;

    int64_t StartActive(int port, const char* t3 = nullptr);
    int64_t StartPassive(int port, const char* t3 = nullptr);
    // Starts the passive side on a port that was free a moment ago, trying
    // another one when a program took it meanwhile. Returns the port, or 0.
    int StartPassiveOnFreePort(const char* t3 = nullptr);
    void Release()
    {
        if (engine != nullptr)
            engine->Release();
        engine = nullptr;
    }

    std::shared_ptr<FakeWire> log;
    CHsmsOusideInterface* engine;
};

// Headers as the peer sends them.
HSMS_HEADER ControlHeader(uint8_t sType, uint32_t systemBytes, uint8_t byte3 = 0,
                          uint8_t pType = 0);
HSMS_HEADER DataHeader(int stream, int function, bool wbit, uint32_t systemBytes,
                       int sessionId = 0);
