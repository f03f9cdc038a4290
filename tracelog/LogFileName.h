#pragma once

#include <string>
#include <string_view>

// Connection names come from a peer's settings: the part of a file name made
// from one keeps only letters, digits, '-', '_' and single dots, never starts
// with a dot and is at most kMaxConnectionPart bytes, so a file can never
// leave the log folder. Empty names become "unnamed".
inline constexpr size_t kMaxConnectionPart = 100;
std::string SafeConnectionName(std::string_view connection);

// "<safe connection>_<YYYYMMDD>.log"; day is YYYYMMDD as a number.
std::string LogFileName(std::string_view connection, int day);
