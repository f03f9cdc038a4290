#pragma once

// How one element is written into list text so that a split gives it back:
// as it is, wrapped in braces, or with backslash escapes.

#include <cstddef>
#include <string>
#include <string_view>

namespace common {

inline constexpr int ELEM_DONT_USE_BRACES = 1;   // write with backslash escapes
inline constexpr int ELEM_USE_BRACES = 2;        // needs quoting; braces will do
inline constexpr int ELEM_BRACES_UNMATCHED = 4;  // braces must be escaped too

// The quoted form of `element` for `flags`: its length, and the form
// written at `out`, returning its end.
std::size_t QuotedSize(std::string_view element, int flags);
char* WriteQuoted(std::string_view element, int flags, char* out);

// Appends the quoted form of `element` (measured by MeasureQuoted,
// QuotedMeasure.h) to `out`.
void AppendQuoted(std::string_view element, std::string& out);

}  // namespace common
