#pragma once

// Today's SML display text converter, kept as the reference that the
// differential fuzz target holds the converter against. Test code only.

#include <string>

namespace reference {

inline constexpr int kMaxSmlDepth = 256;

std::string ConvertToSml(const std::string& indent, const std::string& text);

}  // namespace reference
