/*
 * Cuts a connection name to kMaxConnectionPart bytes and maps it one character at a time to a
 * file-name part, then adds the date.
 */
#include "tracelog/LogFileName.h"

#include <cstdio>

namespace {

bool IsKept(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
}

}  // namespace

std::string SafeConnectionName(std::string_view connection)
{
    const std::string_view part = connection.substr(0, kMaxConnectionPart);
    std::string name;
    for (size_t i = 0; i < part.size(); ++i) {
        const bool dot = part[i] == '.';
        // A dot is replaced when it starts the name or touches another dot. "a..b" gives "a__b",
        // while "a.b" stays.
        const bool dotRun = dot && ((i + 1 < part.size() && part[i + 1] == '.') ||
                                    (i > 0 && part[i - 1] == '.'));
        name += !IsKept(part[i]) || (dot && (i == 0 || dotRun)) ? '_' : part[i];
    }
    return name.empty() ? "unnamed" : name;
}

std::string LogFileName(std::string_view connection, int day)
{
    char date[16];
    // For day 20240309, %08d gives "_20240309.log".
    std::snprintf(date, sizeof date, "_%08d.log", day);
    return SafeConnectionName(connection) + date;
}
