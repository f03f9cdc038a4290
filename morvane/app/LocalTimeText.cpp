/*
 * Reads the clock once, splits it into local calendar fields with milliseconds, and formats those
 * as the log stamp; the form without an argument does both steps.
 */
#include "morvane/app/LocalTimeText.h"

#include <chrono>
#include <cstdio>
#include <ctime>

CLocalTime LocalTimeNow()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto sinceEpoch = now.time_since_epoch();
    // The milliseconds since the epoch, modulo 1000: at 1234567 ms past the epoch the field is
    // 567.
    const auto millisecond =
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count() % 1000;
    std::tm local{};
    // localtime_r fills this local tm rather than a buffer shared between calls.
    localtime_r(&seconds, &local);
    return CLocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                      local.tm_min,         local.tm_sec,     static_cast<int>(millisecond)};
}

std::string LocalTimeText(const CLocalTime& time)
{
    char text[64];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d  %02d:%02d:%02d.%03d", time.year,
                  time.month, time.day, time.hour, time.minute, time.second, time.millisecond);
    return text;
}

std::string LocalTimeText()
{
    return LocalTimeText(LocalTimeNow());
}
