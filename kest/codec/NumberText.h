#pragma once

// Number text for item values and settings, read and written by the rules
// of the "C" locale whatever locale the process has set: leading white
// space (9-13, 32), an optional sign, '.' as the decimal point. A text
// given as a view ends with the view; one given as a pointer at its zero
// byte.

#include <cstdint>
#include <string>
#include <string_view>

// Decimal integers: an optional sign and the digits up to the first other
// character; no digits give 0; values past the range are clamped to its
// nearer end, never wrapped.
int32_t ReadInt32(const char* text);
int32_t ReadInt32(std::string_view text);
int64_t ReadInt64(const char* text);
int64_t ReadInt64(std::string_view text);

// The U4 and U8 readings: -2^31 .. 2^32-1 and -2^63 .. 2^64-1, negative
// values as two's complement, values outside clamped to the nearer end.
uint32_t ReadUnsigned32(const char* text);
uint32_t ReadUnsigned32(std::string_view text);
uint64_t ReadUnsigned64(const char* text);
uint64_t ReadUnsigned64(std::string_view text);

// A decimal (or hexadecimal) floating-point number as strtod reads it;
// nothing readable gives 0.
double ReadDouble(const char* text);
double ReadDouble(std::string_view text);

// Appends the value as "%lld" and "%f" write it in the "C" locale. Every
// received integer and float becomes text through these two.
void AppendInteger(std::string& out, int64_t value);
void AppendFixed(std::string& out, double value);

// Appends an F8 or F4 value so that ReadDouble (narrowed to float for F4)
// reads it back unchanged: as "%f" writes it when that text does, otherwise
// with the fewest significant digits that do (1e-10, 1.23e-07).
void AppendFloat(std::string& out, double value);
void AppendFloat(std::string& out, float value);
