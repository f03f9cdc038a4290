#pragma once

#include <cstdint>

namespace common {

// The split's error codes; no other codes exist.
inline constexpr int64_t LIST_ERR_AFTER_BRACE = 2001;
inline constexpr int64_t LIST_ERR_AFTER_QUOTE = 2002;
inline constexpr int64_t LIST_ERR_OPEN_QUOTE = 2003;
inline constexpr int64_t LIST_ERR_OPEN_BRACE = 2004;

}  // namespace common
