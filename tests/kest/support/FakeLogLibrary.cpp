// A stand-in for the tracing library that keeps every record in memory, so
// a test can see exactly what Kest hands to log_info. Built a second time
// without log_cmd, as a library that lacks an entry point.
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Export.h"

namespace {

std::mutex g_lock;
std::vector<std::string> g_records;
int g_inits = 0;

std::string Text(const char* text)
{
    return text == nullptr ? "(null)" : text;
}

}  // namespace

SECS_EXPORT int log_init(void)
{
    std::lock_guard<std::mutex> guard(g_lock);
    ++g_inits;
    return 0;
}

SECS_EXPORT int log_release(void)
{
    return 0;
}

#ifndef FAKE_LOG_WITHOUT_CMD
SECS_EXPORT int log_cmd(const char*)
{
    return -1;
}
#endif

// "connection|subtitle|category|data|length", data bytes outside 32-126 as
// \xHH.
SECS_EXPORT int log_info(const char* connection, const char* subtitle, const char* category,
                         const void* data, int length)
{
    std::string record = Text(connection) + "|" + Text(subtitle) + "|" + Text(category) + "|";
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (int i = 0; bytes != nullptr && i < length; ++i) {
        if (bytes[i] >= 32 && bytes[i] < 127) {
            record += static_cast<char>(bytes[i]);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", bytes[i]);
            record += escaped;
        }
    }
    record += "|" + std::to_string(length);
    std::lock_guard<std::mutex> guard(g_lock);
    g_records.push_back(record);
    return 0;
}

SECS_EXPORT int fake_log_inits(void)
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_inits;
}

SECS_EXPORT int fake_log_count(void)
{
    std::lock_guard<std::mutex> guard(g_lock);
    return static_cast<int>(g_records.size());
}

// Copies record i (zero-terminated, cut to size) and returns its length, or -1.
SECS_EXPORT int fake_log_record(int i, char* out, int size)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (i < 0 || i >= static_cast<int>(g_records.size()) || size <= 0)
        return -1;
    std::snprintf(out, static_cast<size_t>(size), "%s", g_records[static_cast<size_t>(i)].c_str());
    return static_cast<int>(g_records[static_cast<size_t>(i)].size());
}
