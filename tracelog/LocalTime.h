#pragma once

#include <chrono>
#include <string>

// A moment in local time, to the millisecond.
struct LocalTime {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0, millisecond = 0;

    static LocalTime From(std::chrono::system_clock::time_point moment);

    // YYYYMMDD as a number: the day a record's file belongs to.
    int Date() const { return (year * 100 + month) * 100 + day; }
    // "YYYY-MM-DD HH:MM:SS.mmm"
    std::string Text() const;
};
