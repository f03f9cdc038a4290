#pragma once

// The display text of a number that item text carries in a form of its own.
// Both write into `out` (room for kSmlValueRoom characters) and return the
// length written, or 0 when the value is shown as it stands. Stateless; any
// thread.

#include <cstddef>
#include <string_view>

namespace common {

inline constexpr std::size_t kSmlValueRoom = 32;

// A U4 or U8 value written as "-digits": received item text writes a value
// whose top bit is set as a negative number, which the encoder reads back
// as the same bits (clamped to -2^(bits-1) first). Shown as the unsigned
// value of those bits.
std::size_t UnsignedValueText(std::string_view value, int bits, char* out);

// An F4 or F8 value in fixed notation ("%f") that is much longer than its
// shortest text: more than 16 integer digits (1e16 and beyond), where "%f"
// writes a digit for every power of ten, up to 309 for the largest F8,
// though an F8 holds no more than 17 significant digits. Shown in the
// shortest text that reads back as the same value (as the encoder reads
// it: F4 through a double). Every smaller value keeps the text it has.
std::size_t ShortFloatText(std::string_view value, bool single, char* out);

}  // namespace common
