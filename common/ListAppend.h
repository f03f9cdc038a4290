#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace common {

// Whether a blank must separate `list` from what is appended to it.
bool NeedSpace(std::string_view list);

// `list` with the quoted form of each text appended; null pointers in the
// array are skipped, a null array appends nothing.
std::string AppendToList(std::string_view list, const char* const* texts, int64_t count);

// `list` with `tail` (itself list text) appended unquoted.
std::string CombineList(std::string_view list, std::string_view tail);

}  // namespace common
