#pragma once

#include <cstddef>

// Item values travel most significant byte first; programs hand them over
// and get them back in host order. Elements are `width` bytes (1, 2, 4 or
// 8) and may lie at any address.

// Copies `count` host-order elements from `host` to `out` in item order.
void HostToItemOrder(const void* host, unsigned char* out, std::size_t count, int width);

// Turns `count` elements at `bytes` from item order into host order, in
// place. Width 1 is left as it stands.
void ItemToHostOrder(void* bytes, std::size_t count, int width);
