#pragma once

#include <array>
#include <string_view>

// The range, in milliseconds, that the engine clamps each timer setting to.
// The settings dialog refuses a value outside it rather than let the engine
// run with another value than the one shown. Stateless; any thread.
struct TimerRange
{
    std::string_view key;  // the setting's key, "T1" to "T8"
    int lowest;
    int highest;
};

inline constexpr std::array<TimerRange, 8> kTimerRanges = {{
    {"T1", 100, 10000},
    {"T2", 200, 25000},
    {"T3", 1000, 120000},
    {"T4", 1000, 120000},
    {"T5", 1000, 240000},
    {"T6", 1000, 240000},
    {"T7", 1000, 240000},
    {"T8", 1000, 120000},
}};
