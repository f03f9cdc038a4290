#pragma once

// For the engine's callers: the range, in milliseconds, that the engine
// keeps each timer setting in. SetParam clamps a value of "T1" to "T8"
// outside it to its nearer end, so a caller that shows or checks these
// settings can refuse such a value instead of letting the engine run with
// another one than the caller shows. Constants only; any thread.

#include <array>
#include <string_view>

struct TimerRange
{
    std::string_view key;  // the setting's key, "T1" to "T8"
    int lowest;
    int highest;
};

// In the order of their keys, "T1" first.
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
