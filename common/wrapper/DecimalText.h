#pragma once

// Decimal integer text read the way atol and strtol read it in the "C"
// locale, whatever locale the process has set (a GUI toolkit may set one):
// leading white space (9-13 and blank), an optional sign, then digits up to
// the first other character; no digits give 0. Values past the range
// saturate to its nearer end, never wrap. Stateless; any thread.

#include <cstdint>
#include <string_view>

// Sign and magnitude of the leading decimal integer; the magnitude saturates
// at the largest 64-bit unsigned value. A null text reads as the empty text.
struct DecimalReading {
    bool negative = false;
    uint64_t magnitude = 0;
};
DecimalReading ReadDecimal(std::string_view text);
DecimalReading ReadDecimal(const char* text);

// atol with a 32-bit long: the reading saturated to the int32_t range.
int32_t Atol32(std::string_view text);
int32_t Atol32(const char* text);
