/*
 * Converts between byte vectors and space-separated hex text so that test expectations read as
 * strings like "01 A5 ff". ToHex always writes upper case, so comparing ToHex of both sides
 * ignores the case an expectation was typed in.
 */
#pragma once

#include <string>
#include <string_view>
#include <vector>

// "01 A5 ff" <-> bytes, for readable expectations.
inline std::vector<unsigned char> HexBytes(std::string_view hex)
{
    auto digit = [](char c) {
        // Digits give 0-9; any other character is lowercased by setting bit 0x20 and counted from
        // 'a', so 'F' and 'f' both give 15.
        return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    };
    std::vector<unsigned char> bytes;
    // Spaces are skipped one at a time; a lone last character is dropped, because a pair needs i +
    // 1 in range.
    for (std::size_t i = 0; i + 1 < hex.size();) {
        if (hex[i] == ' ') {
            ++i;
            continue;
        }
        bytes.push_back(static_cast<unsigned char>(digit(hex[i]) * 16 + digit(hex[i + 1])));
        i += 2;
    }
    return bytes;
}

inline std::string ToHex(const std::vector<unsigned char>& bytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (const unsigned char b : bytes) {
        if (!hex.empty())
            hex.push_back(' ');
        hex.push_back(kDigits[b >> 4]);
        hex.push_back(kDigits[b & 15]);
    }
    return hex;
}
