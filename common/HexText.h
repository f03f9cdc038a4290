#pragma once

// Hex text: "0x", two upper-case digits and a blank for every byte.

#include <cstdint>

namespace common {

// Writes the two digit characters of `byte`, high nibble first.
void ByteToHexChars(unsigned char byte, char* out);

// The hex text of `length` bytes in a Common block of length * 5 + 10
// bytes (plus the block's four). A negative length cannot be met
// (std::bad_alloc); null data counts as no bytes.
char* MakeHexText(const void* data, int64_t length);

}  // namespace common
