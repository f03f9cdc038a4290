#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace common {

// Element (i, j, k) of nested list text; a negative j or k stops at the
// level before. None when i is negative or past the end, or a split
// fails; an empty text when j or k is past the end of its level.
std::optional<std::string> LookupElement(std::string_view list, int64_t i, int64_t j, int64_t k);

}  // namespace common
