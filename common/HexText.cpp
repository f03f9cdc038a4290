/*
 * Turns bytes into text of five characters each (0x, two uppercase hex digits, a space) in one
 * zero-filled Common block.
 */
#include "common/HexText.h"

#include "common/CommonBlock.h"

#include <new>

namespace common {

void ByteToHexChars(unsigned char byte, char* out)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // High nibble first: 0xA7 gives 'A' then '7'.
    out[0] = kDigits[byte >> 4];
    out[1] = kDigits[byte & 0x0F];
}

char* MakeHexText(const void* data, int64_t length)
{
    if (length < 0)
        throw std::bad_alloc();
    // Null data counts as no bytes, giving an empty text, because the block is all zeros.
    if (data == nullptr)
        length = 0;
    const std::size_t count = static_cast<std::size_t>(length);
    // Two bytes write 10 characters into a block asked for 20, and the zeros after them end the
    // text.
    char* text = static_cast<char*>(AllocateBlock(CheckedAdd(CheckedMultiply(count, 5), 10)));
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    char* out = text;
    for (std::size_t i = 0; i < count; ++i) {
        out[0] = '0';
        out[1] = 'x';
        ByteToHexChars(bytes[i], out + 2);
        out[4] = ' ';
        out += 5;
    }
    return text;
}

}  // namespace common
