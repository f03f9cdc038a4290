#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A record's line without its time: a tab, connection, category, subtitle
// and data, tab-separated and escaped, and the line end. The writer puts the
// local time in front.
std::string FormatRecordFields(std::string_view connection, std::string_view category,
                               std::string_view subtitle, const void* data, size_t length);
