/*
 * Character tests used by the list split and quoting: list white space, word enders, and hex
 * digits with their values.
 */
#include "common/ListCharacters.h"

namespace common {

bool IsListSpace(char c)
{
    return (c >= '\t' && c <= '\r') || c == ' ';
}

bool IsWordEnd(char c)
{
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    // Reached for 'A' to 'F' once the caller has checked IsHexDigit.
    return c - 'A' + 10;
}

}  // namespace common
