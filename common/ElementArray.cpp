/*
 * Sizes the whole array first, then lays the pointers at the block's start and each slot's text
 * after them, in slot order.
 */
#include "common/ElementArray.h"

#include "common/CommonBlock.h"

#include <algorithm>
#include <cstring>

namespace common {

char** MakeElementArray(const std::vector<std::string_view>& slots)
{
    std::size_t size = CheckedMultiply(slots.size(), sizeof(char*));
    for (const std::string_view slot : slots)
        size = CheckedAdd(size, CheckedAdd(slot.size(), 1));

    char** pointers = static_cast<char**>(AllocateBlock(size));
    char* text = reinterpret_cast<char*>(pointers + slots.size());
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const std::string_view slot = slots[i];
        // Copies only up to a slot's first zero byte, yet the slot keeps its full size + 1, and
        // the zero-filled block supplies each terminator. With 8-byte pointers, slots "ab" and ""
        // take 16 + 3 + 1 = 20 bytes.
        const std::size_t length = std::min(slot.size(), slot.find('\0'));
        pointers[i] = text;
        if (length > 0)
            std::memcpy(text, slot.data(), length);
        text += slot.size() + 1;
    }
    return pointers;
}

}  // namespace common
