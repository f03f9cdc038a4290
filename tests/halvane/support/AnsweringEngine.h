#pragma once

#include "tests/halvane/support/TestEngine.h"

// An engine object over the real transport that answers every primary
// message with the next function and the same body; both user callbacks
// record into the engine's log.
struct AnsweringEngine {
    AnsweringEngine();
    AnsweringEngine(const AnsweringEngine&) = delete;
    AnsweringEngine& operator=(const AnsweringEngine&) = delete;

    struct Replier {
        CHsmsOusideInterface* engine = nullptr;
        FakeWire* log = nullptr;
    };

    // Declared before the engine: the engine's release still calls into it.
    Replier replier;
    RealEngine e{false};
};
