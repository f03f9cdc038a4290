#pragma once

#include <unistd.h>

#include <fstream>

// The bytes of this process now in memory (its resident set).
inline long ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}
