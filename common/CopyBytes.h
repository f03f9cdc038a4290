#pragma once

// Copies bytes as the list text writers do: most runs are a few bytes long,
// and a copy of a few bytes in a few moves costs less than a call.

#include <cstddef>
#include <cstring>

namespace common {

template <typename Byte>
[[gnu::always_inline]] inline Byte* CopyBytes(Byte* to, const char* from, std::size_t n)
{
    if (n > 16 && n <= 32) {
        std::memcpy(to, from, 16);
        std::memcpy(to + n - 16, from + n - 16, 16);
    } else if (n >= 8 && n <= 16) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4 && n < 8) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n < 4) {
        for (std::size_t i = 0; i < n; ++i)
            to[i] = static_cast<Byte>(from[i]);
    } else {
        std::memcpy(to, from, n);
    }
    return to + n;
}

}  // namespace common
