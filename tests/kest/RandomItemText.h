/*
 * Generates random item list text, from a seed, for round-trip tests of the encoder. Item picks a
 * token, builds its elements and joins them with ListJoin. Lists recurse with one level less depth
 * each time, so no list nests more than five levels. Pick and Between draw uniform integers,
 * inclusive at both ends, from one mt19937_64, so a given seed always yields the same sequence of
 * items.
 */
#pragma once

#include <charconv>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "common/wrapper/CommonWrapper.h"

// Random item list text of every type the encoder writes, from a fixed
// seed. Floats are k/64, which six decimals hold exactly; text is quoted by
// the list rules, so any byte but zero may appear in ASCII values.
class RandomItemText {
public:
    explicit RandomItemText(uint64_t seed) : m_rng(seed) {}

    std::string Item(int depthLeft = 5)
    {
        static const char* const kTokens[] = {"L",  "A",  "B",  "HEX", "TF", "I1", "I2", "I4",
                                              "I8", "U1", "U2", "U4",  "U8", "F4", "F8"};
        // Lists often enough to nest a few levels.
        const bool list = depthLeft > 0 && Pick(0, 2) == 0;
        const std::string token = list ? "L" : kTokens[Pick(1, 14)];
        std::vector<std::string> elements{token};
        const int count = static_cast<int>(Pick(0, 6));
        if (token == "L") {
            for (int i = 0; i < count; ++i)
                elements.push_back(Pick(0, 9) == 0 ? std::string() : Item(depthLeft - 1));
        } else if (token == "A") {
            elements.push_back(Text());
        } else if (token == "HEX") {
            std::string digits;
            // A HEX item gets 2 × count digits, so the digit count is always even, and letters
            // appear in both cases.
            for (int i = 0; i < 2 * count; ++i)
                digits.push_back("0123456789abcdefABCDEF"[Pick(0, 21)]);
            elements.push_back(digits);
        } else {
            for (int i = 0; i < count; ++i)
                elements.push_back(Value(token));
        }
        return ListJoin(elements);
    }

private:
    uint64_t Pick(uint64_t low, uint64_t high)
    {
        return std::uniform_int_distribution<uint64_t>(low, high)(m_rng);
    }
    int64_t Between(int64_t low, int64_t high)
    {
        return std::uniform_int_distribution<int64_t>(low, high)(m_rng);
    }

    // to_chars writes the shortest text that reads back as the same value, for integers and
    // doubles alike.
    static std::string Number(auto value)
    {
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        return std::string(buffer, result.ptr);
    }

    std::string Text()
    {
        // The pool holds list-syntax characters, quotes, a backslash, tab, newline, bytes above
        // 0x7F, 0x7F and 0x01, but no zero byte.
        static const std::string kPool =
            std::string("ab Z09{}\"\\$[];\t\n#") + "\x85\xA0\xE4\xBD\xA0\x7F\x01";
        std::string text;
        const auto n = Pick(0, 12);
        for (uint64_t i = 0; i < n; ++i)
            text.push_back(kPool[Pick(0, kPool.size() - 1)]);
        return text;
    }

    std::string Value(const std::string& token)
    {
        // A binary value is either a decimal from 0 to 255 or a single hex digit after "0x".
        if (token == "B")
            return Pick(0, 1) ? Number(Pick(0, 255)) : "0x" + std::string(1, "0123456789abcdef"[Pick(0, 15)]);
        if (token == "TF")
            return Pick(0, 1) ? "1" : "0";
        if (token == "I1")
            return Number(Between(-128, 127));
        if (token == "I2")
            return Number(Between(-32768, 32767));
        if (token == "I4")
            return Number(Between(INT32_MIN, INT32_MAX));
        if (token == "I8")
            return Number(Between(INT64_MIN, INT64_MAX));
        if (token == "U1")
            return Number(Pick(0, 255));
        if (token == "U2")
            return Number(Pick(0, 65535));
        // Half the U4 and U8 values are negative text within the signed range of the same width.
        if (token == "U4")
            return Pick(0, 1) ? Number(Pick(0, UINT32_MAX)) : Number(Between(INT32_MIN, -1));
        if (token == "U8")
            return Pick(0, 1) ? Number(Pick(0, UINT64_MAX)) : Number(Between(INT64_MIN, -1));
        // F4 values lie within ±16384 (2^20 / 64), and F8 values within ±2^34 (2^40 / 64).
        if (token == "F4")
            return Number(static_cast<double>(Between(-(1 << 20), 1 << 20)) / 64);
        return Number(static_cast<double>(Between(-(int64_t{1} << 40), int64_t{1} << 40)) / 64);
    }

    std::mt19937_64 m_rng;
};
