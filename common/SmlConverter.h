#pragma once

// SML display text (SEMI E5) of one item written as item list text or as
// received item text.

#include <string>
#include <string_view>

namespace common {

// Items nested deeper than this show as nothing; it also bounds the
// converter's recursion, so no input can exhaust the stack. The top item
// is at depth 1.
inline constexpr int kMaxSmlDepth = 256;

// The display text of the item `text` whose lines after the first start
// with `indent`; the empty text for a malformed text or an unknown token.
// The text is read where it is (it may hold megabytes), up to its first zero
// byte.
std::string ConvertToSml(const std::string& indent, std::string_view text);

}  // namespace common
