#pragma once

#include <cstdint>
#include <string>

namespace common {

// The list text of `count` texts, each quoted, one blank between them. A
// null array or a count of 0 or less gives the empty text; a null text
// counts as the empty text.
std::string JoinList(int64_t count, const char* const* texts);

}  // namespace common
