#pragma once

// Item list text to SECS-II bytes.
//
// Item list text is one SEMI E5 item written as list text: element 0 is the
// type token, the further elements are the values or, for a list, the item
// list texts of the children. The empty text (or one whose token is empty)
// is no item at all. Tokens, decided by their first character (F, I and U
// also by the second, H only as the whole token "HEX"):
//   A ASCII (element 1 is the text)   J JIS-8 (as A)   B Binary (one byte
//   value per element: decimal 0-255 kept to its low 8 bits, or 0xH /
//   0xHH)   HEX Binary (element 1 is hex digits, two per byte)   T Boolean
//   ("1" is true)   L List   I1 I2 I4 I8   U1 U2 U4 U8   F4 F8.
// Integers are read as ReadInt32 / ReadInt64 (NumberText.h) do: I1, I2, U1
// and U2 keep the low 8 or 16 bits of the 32-bit reading, I4 and I8 clamp to
// their range, U4 takes -2^31 .. 2^32-1 and U8 -2^63 .. 2^64-1 (negatives as
// two's complement), clamping outside. Floats are read by strtod's rules
// with '.' as the point, whatever the process locale.
//
// Codes: 0, the list split's 2001-2004, KEST_ERR_BAD_TYPE, KEST_ERR_BAD_HEX,
// KEST_ERR_BAD_DECIMAL, KEST_ERR_ITEM_TOO_LONG, KEST_ERR_TOO_DEEP
// (ItemCodes.h). The first error in text order ends the encoding.
//
// Stateless; any thread.

#include <string>
#include <string_view>
#include <vector>

// Encodes the item and appends its bytes to `body`. On an error `body` is
// left as it was. A null or empty text appends nothing and returns 0. Empty
// children of a list ('L {} {}') are skipped and not counted.
int EncodeItemText(const char* itemText, std::vector<unsigned char>& body);
int EncodeItemText(const std::string& itemText, std::vector<unsigned char>& body);

// One Binary value (blanks around it ignored): "0x" or "0X" and one or two
// hex digits, else decimal digits only. Sets error to 0, KEST_ERR_BAD_HEX or
// KEST_ERR_BAD_DECIMAL; the byte is 0 on an error.
unsigned char ParseBinaryValue(std::string_view value, int& error);

// Two hex digit characters to a byte; any other character counts as 0.
unsigned char HexPairToByte(char high, char low);

// The text without leading and trailing blanks (tabs are kept).
std::string_view TrimSpaces(std::string_view text);
