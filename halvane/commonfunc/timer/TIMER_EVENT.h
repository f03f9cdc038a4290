#pragma once

#include <cstdint>

#include "platform/Event.h"

// One registered deadline. It is keyed by (serial, id): the serial of the
// engine object that registered it and that object's id (system bytes), so
// engine objects that draw the same system bytes never meet here.
struct TIMER_EVENT {
    uint64_t serial = 0;
    uint32_t id = 0;
    // Set at expiry, never closed here; may be null (the deadline then expires
    // silently). Its owner keeps it alive until the deadline is removed.
    platform::ManualResetEvent* event = nullptr;
    uint64_t due = 0;  // tick count in milliseconds
};
