#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A number field of a dialog that keeps only what is typed: an optional sign
// and decimal digits, nothing else, within a range. What atoi would read
// from " 7x", "0x10" or "1e2" (7, 0, 1) is not what the field shows, so such
// texts are refused rather than read. A sign and leading zeros ("+3",
// "007") do not change the number written and are taken.
//
// Stateless; any thread.
struct NumberField
{
    std::string_view name;  // as its label shows it: "Stream", "T3"
    int32_t lowest;
    int32_t highest;
    std::string_view unit;  // after the range, with its blank: " 毫秒", or ""
};

// The number of a text of an optional sign and decimal digits; nullopt for
// any other text, the empty text included. Magnitudes far past any field's
// range saturate.
std::optional<int64_t> ReadWholeNumber(std::string_view text);

// "Stream 取 1 到 127".
std::string RangeText(const NumberField& field);

// Stores the number of the text in *value when it is a whole number within
// the field's range, and returns "". Otherwise returns the message-box text
// that refuses it and names the range, *value untouched:
//   Port“70000”超出范围：Port 取 1 到 65535
//   T3“1e2”不是整数：T3 取 1000 到 120000 毫秒
std::string ReadNumberField(const NumberField& field, const std::string& text, int32_t* value);
