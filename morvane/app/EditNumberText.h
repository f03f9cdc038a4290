#pragma once

#include <cstdint>
#include <string>

// The number text of the framed edit (CMyEdit): what its Set operations
// write into the edit and what its Get operations read from it. The rules
// are those of the "C" locale whatever locale the process has set (the
// window toolkit may set one with a decimal comma). The program's long
// numbers are 32 bits, whatever the size of the compiler's long.
//
// Stateless; any thread.

// SetInt and SetLong: "%d".
std::string IntToEditText(int32_t value);
std::string LongToEditText(int32_t value);

// SetDouble: "%0.4f", so 2 is written as "2.0000".
std::string DoubleToEditText(double value);

// GetInt and GetLong: atoi and atol. Leading white space, an optional sign
// and the digits up to the first other character; no digits give 0; values
// past the 32-bit range are clamped to its nearer end, never wrapped.
int32_t EditTextToInt(const std::string& text);
int32_t EditTextToLong(const std::string& text);

// GetDouble: strtod without an end pointer; nothing readable gives 0.
double EditTextToDouble(const std::string& text);
