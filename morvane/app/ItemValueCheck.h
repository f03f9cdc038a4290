#pragma once

#include <string>
#include <string_view>

// Which values the item value dialog takes for each of its value types: only
// plain numbers that the type can hold, so that a message goes out with the
// values its item tree shows. (The encoder reads more, and reads it
// forgivingly; stored libraries keep relying on that.)
//   I1 I2 I4 I8 U1 U2 U4 U8  decimal digits with an optional sign, within
//                            the type's range
//   F4 F8                    decimal digits with an optional point and an
//                            optional exponent, finite in the type and not
//                            lost to zero; the refusal names the largest
//                            value and the smallest above zero
//   BOOL                     0 or 1
//   B                        0 to 255 in decimal digits, or 0x (0X) and one
//                            or two hexadecimal digits
// No blanks anywhere. Stateless; any thread.

// Empty when the dialog's type row `type` takes `value` (every value is
// taken for "A" and for a text that is no value type row); otherwise the
// message-box text that names the value and what the type takes.
std::string RefuseItemValue(std::string_view type, std::string_view value);
