#pragma once

#include <cstdint>
#include <string_view>

// Decimal text read the way the settings have always been read (atol with a
// 32-bit long): leading white space (9-13 and blank), an optional sign, then
// digits up to the first other character; no digits give 0. Out-of-range
// values saturate to the 32-bit limits instead of wrapping. Independent of
// the process locale. A null text gives 0.
int32_t Atol32(std::string_view text);
int32_t Atol32(const char* text);
