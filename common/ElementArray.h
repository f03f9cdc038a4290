#pragma once

// The element array: one Common block holding n text pointers followed by
// the n texts they point to, freed with one common_free of the block.

#include <string_view>
#include <vector>

namespace common {

// Builds the array for `slots`: slot i reserves slots[i].size() + 1 bytes
// and receives slots[i] up to its first zero byte. Sizes are checked;
// std::bad_alloc when they cannot be met.
char** MakeElementArray(const std::vector<std::string_view>& slots);

}  // namespace common
