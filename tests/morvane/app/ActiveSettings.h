#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "morvane/app/SECS_CONFIG_DATA.h"

// Settings that differ from the defaults in every field: the active side,
// these numbers and address, and the timers T1 to T7 set to 1 to 7.
inline SECS_CONFIG_DATA ActiveSettings(int32_t port, std::string address, int32_t deviceId,
                                       int32_t t8)
{
    SECS_CONFIG_DATA settings;
    settings.port = port;
    settings.passiveMode = false;
    settings.tcpAddress = std::move(address);
    settings.deviceId = deviceId;
    settings.t1 = 1;
    settings.t2 = 2;
    settings.t3 = 3;
    settings.t4 = 4;
    settings.t5 = 5;
    settings.t6 = 6;
    settings.t7 = 7;
    settings.t8 = t8;
    return settings;
}
