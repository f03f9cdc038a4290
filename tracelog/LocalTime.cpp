/*
 * Splits a clock value into local date and time parts with localtime_r, then prints them in fixed
 * width.
 */
#include "tracelog/LocalTime.h"

#include <cstdio>
#include <ctime>

LocalTime LocalTime::From(std::chrono::system_clock::time_point moment)
{
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<milliseconds>(moment.time_since_epoch());
    auto seconds = duration_cast<std::chrono::seconds>(sinceEpoch);
    auto millis = sinceEpoch - seconds;
    // duration_cast truncates toward zero, so before the epoch the remainder is negative. -1500 ms
    // gives -1 s and -500 ms, which is moved to -2 s and 500 ms.
    if (millis.count() < 0) {
        millis += std::chrono::seconds(1);
        seconds -= std::chrono::seconds(1);
    }
    const std::time_t whole = static_cast<std::time_t>(seconds.count());
    std::tm parts{};
    localtime_r(&whole, &parts);
    LocalTime t;
    t.year = parts.tm_year + 1900;
    t.month = parts.tm_mon + 1;
    t.day = parts.tm_mday;
    t.hour = parts.tm_hour;
    t.minute = parts.tm_min;
    t.second = parts.tm_sec;
    t.millisecond = static_cast<int>(millis.count());
    return t;
}

std::string LocalTime::Text() const
{
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", year, month, day, hour,
                  minute, second, millisecond);
    return text;
}
