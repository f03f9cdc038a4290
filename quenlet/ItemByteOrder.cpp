/*
 * Converts item values between item order, most significant byte first, and host order by
 * reversing each element's bytes; on a big-endian host the conversion changes nothing.
 */
#include "quenlet/ItemByteOrder.h"

#include <algorithm>
#include <bit>
#include <cstring>

void HostToItemOrder(const void* host, unsigned char* out, std::size_t count, int width)
{
    const std::size_t bytes = count * static_cast<std::size_t>(width);
    if (bytes == 0)
        return;
    std::memcpy(out, host, bytes);
    // Reversing is its own inverse, so the in-place routine serves both directions.
    ItemToHostOrder(out, count, width);
}

void ItemToHostOrder(void* bytes, std::size_t count, int width)
{
    if constexpr (std::endian::native == std::endian::big)
        return;
    if (width <= 1)
        return;
    auto* element = static_cast<unsigned char*>(bytes);
    for (std::size_t i = 0; i < count; ++i, element += width)
        std::reverse(element, element + width);
}
