#pragma once

#include <cstdint>
#include <string>

// The communication settings, kept in memory only. A plain value: copies are
// whole. The defaults are those a new simulator starts with; each timer lies
// in the range the engine keeps it in (T2 at most 25000 ms).
struct SECS_CONFIG_DATA
{
    int32_t port = 5555;
    bool passiveMode = true;  // listen for the peer
    std::string tcpAddress = "127.0.0.1";
    int32_t deviceId = 0;
    int32_t t1 = 10000;  // milliseconds, T1 to T8
    int32_t t2 = 25000;
    int32_t t3 = 45000;
    int32_t t4 = 10000;
    int32_t t5 = 10000;
    int32_t t6 = 5000;
    int32_t t7 = 10000;
    int32_t t8 = 5000;

    bool operator==(const SECS_CONFIG_DATA&) const = default;
};
