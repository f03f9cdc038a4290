#include "common/ListBackslash.h"

#include "common/ListCharacters.h"

namespace common {
namespace {

bool IsDecimalDigit(char c)
{
    return c >= '0' && c <= '9';
}

// \x followed by any number of hex digits; only the low 8 bits count, so
// the value is kept reduced while reading.
BackslashResult ParseHex(std::string_view text)
{
    std::size_t p = 2;
    unsigned value = 0;
    while (p < text.size() && IsHexDigit(text[p])) {
        value = (value * 16 + static_cast<unsigned>(HexDigitValue(text[p]))) & 0xFFu;
        ++p;
    }
    if (p == 2)
        return {'x', 2};
    return {static_cast<char>(value), p};
}

// One to three digits read in base 8, where 8 and 9 count with their own
// value.
BackslashResult ParseOctal(std::string_view text)
{
    std::size_t p = 1;
    unsigned value = 0;
    while (p < text.size() && p <= 3 && IsDecimalDigit(text[p])) {
        value = value * 8 + static_cast<unsigned>(text[p] - '0');
        ++p;
    }
    return {static_cast<char>(value & 0xFFu), p};
}

// Backslash-newline and the blanks and tabs after it become one blank.
BackslashResult ParseNewline(std::string_view text)
{
    std::size_t p = 2;
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t'))
        ++p;
    return {' ', p};
}

}  // namespace

BackslashResult ParseBackslash(std::string_view text)
{
    if (text.size() < 2)
        return {'\\', 1};
    const char c = text[1];
    switch (c) {
    case 'a': return {'\a', 2};
    case 'b': return {'\b', 2};
    case 'f': return {'\f', 2};
    case 'n': return {'\n', 2};
    case 'r': return {'\r', 2};
    case 't': return {'\t', 2};
    case 'v': return {'\v', 2};
    case '\n': return ParseNewline(text);
    case 'x': return ParseHex(text);
    default: break;
    }
    if (IsDecimalDigit(c))
        return ParseOctal(text);
    return {c, 2};
}

}  // namespace common
