#pragma once

#include <string>

// A local date and time to the millisecond.
struct CLocalTime
{
    int year = 0;
    int month = 0;  // 1-12
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// The local time now. Any thread.
CLocalTime LocalTimeNow();

// "2026/01/02  03:04:05.006": the stamp of log entries and history rows.
std::string LocalTimeText(const CLocalTime& time);
std::string LocalTimeText();
