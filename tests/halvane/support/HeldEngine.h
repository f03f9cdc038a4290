#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/halvane/support/HeldCallback.h"
#include "tests/halvane/support/TestEngine.h"

// A passive engine over the real transport with a slow user: both callbacks
// record into `log` and hold the first event whose entry starts with holdOn
// (see HeldCallback). port is 0 when the engine could not start.
struct HeldEngine {
    explicit HeldEngine(const std::string& holdOn);
    // What the user heard so far, without "state_Listen".
    std::vector<std::string> Heard() const;

    std::shared_ptr<FakeWire> log = std::make_shared<FakeWire>();
    HeldCallback held;  // before the engine, whose release still calls it
    RealEngine e{false};
    int port = 0;
};
