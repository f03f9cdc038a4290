#pragma once

// Character classes of list text. Bytes from 0x80 up are ordinary
// characters: as white space, 0x85 and 0xA0 would split and merge UTF-8
// text (the last byte of a CJK character is often one of them).

namespace common {

// List white space: tab, line feed, vertical tab, form feed, carriage
// return and blank. Skipped between elements; must follow a closing brace
// or quote.
bool IsListSpace(char c);

// The characters that end a bare word: list white space without the
// vertical tab.
bool IsWordEnd(char c);

bool IsHexDigit(char c);

// Value of a character for which IsHexDigit holds.
int HexDigitValue(char c);

}  // namespace common
