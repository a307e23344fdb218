#pragma once
// The process's resident memory, for measurements that put memory next to speed.

#include <cstdlib>
#include <fstream>
#include <string>

// VmRSS of /proc/self/status, in bytes; -1 where there is none (not Linux).
inline long long ResidentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atoll(line.c_str() + 6) * 1024;
    return -1;
}
