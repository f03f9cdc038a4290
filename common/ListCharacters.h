#pragma once

// Character classes of list text. Bytes from 0x80 up are ordinary
// characters: as white space, 0x85 and 0xA0 would split and merge UTF-8
// text (the last byte of a CJK character is often one of them). Inline:
// the split and the quoting ask for every byte.

namespace common {

// List white space: tab, line feed, vertical tab, form feed, carriage
// return and blank. Skipped between elements; must follow a closing brace
// or quote.
inline bool IsListSpace(char c)
{
    return (c >= '\t' && c <= '\r') || c == ' ';
}

// The characters that end a bare word: list white space without the
// vertical tab.
inline bool IsWordEnd(char c)
{
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

inline bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Value of a character for which IsHexDigit holds.
inline int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c - 'A' + 10;
}

}  // namespace common
