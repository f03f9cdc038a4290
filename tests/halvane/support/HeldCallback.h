#pragma once

#include <atomic>
#include <string>

#include "halvane/CHalvaneExport.h"
#include "platform/Event.h"
#include "tests/halvane/support/FakeTransport.h"

// A slow user: a callback for both events that records each into a
// timeline as RecordEvent does, and holds the first event whose entry starts
// with holdOn until the test lets it go (at most kHoldMs, so that a failed
// test still ends). It also counts callbacks that ran at the same time.
// Declare it before the engine, whose release still calls it.
struct HeldCallback {
    static constexpr int kHoldMs = 30000;

    HeldCallback(FakeWire* timeline, std::string holdOn)
        : log(timeline), holdOn(std::move(holdOn))
    {
    }

    // Registers HoldingEvent for both events, with this as user pointer.
    void Register(CHalvaneExport* engine);
    // Waits until the held event has begun.
    bool WaitHeld(int timeoutMs) { return entered.Wait(timeoutMs); }
    // True while the held event is still held.
    bool IsHeld() const { return holding.load(); }
    void LetGo() { released.Set(); }

    FakeWire* const log;
    const std::string holdOn;
    platform::ManualResetEvent entered;
    platform::ManualResetEvent released;
    std::atomic<bool> held{false};
    std::atomic<bool> holding{false};
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
};

extern "C" int HoldingEvent(const char* eventName, const void* param1, int len1,
                            const void* param2, int len2, void* user);
