/*
 * Writes an int64_t in decimal with std::to_chars, so no locale applies.
 */
#include "common/wrapper/CommonWrapper.h"

#include <charconv>

std::string Int64ToString(int64_t value)
{
    char buffer[40] = {};
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}
