#include "morvane/app/ItemValueCheck.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "kest/codec/NumberText.h"

namespace {

struct IntegerType
{
    std::string_view type;
    uint64_t lowMagnitude;  // the smallest value is minus this
    uint64_t high;
    const char* rule;
};

constexpr std::array<IntegerType, 8> kIntegerTypes = {{
    {"I1", 128, 127, "I1 取 -128 到 127 的十进制整数"},
    {"I2", 32768, 32767, "I2 取 -32768 到 32767 的十进制整数"},
    {"I4", 2147483648u, 2147483647, "I4 取 -2147483648 到 2147483647 的十进制整数"},
    {"I8", uint64_t{1} << 63, (uint64_t{1} << 63) - 1,
     "I8 取 -9223372036854775808 到 9223372036854775807 的十进制整数"},
    {"U1", 0, 255, "U1 取 0 到 255 的十进制整数"},
    {"U2", 0, 65535, "U2 取 0 到 65535 的十进制整数"},
    {"U4", 0, 4294967295u, "U4 取 0 到 4294967295 的十进制整数"},
    {"U8", 0, std::numeric_limits<uint64_t>::max(),
     "U8 取 0 到 18446744073709551615 的十进制整数"},
}};

// The bounds are the printed forms of the largest value and of the smallest
// one above zero (as received values are shown), both taken here: every
// text between them goes out as a value of the type that is not zero.
constexpr const char* kF4Rule =
    "F4 取十进制数，小数点为“.”，可带指数（如 -1.5e3），绝对值不超过 3.4028235e38，"
    "不为 0 时不小于 1e-45";
constexpr const char* kF8Rule =
    "F8 取十进制数，小数点为“.”，可带指数（如 -1.5e3），绝对值不超过 1.7976931348623157e308，"
    "不为 0 时不小于 5e-324";
constexpr const char* kBoolRule = "BOOL 取 0 或 1";
constexpr const char* kBinaryRule =
    "B 取 0 到 255 的十进制整数，或 0x 后跟一到两位十六进制数字（如 0x1F）";

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsHexDigit(char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool AllDigits(std::string_view text)
{
    for (const char c : text) {
        if (!IsDigit(c))
            return false;
    }
    return !text.empty();
}

// Digits that fit 64 bits unsigned, read into *value.
bool ReadMagnitude(std::string_view digits, uint64_t* value)
{
    if (!AllDigits(digits))
        return false;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), *value);
    return result.ec == std::errc() && result.ptr == digits.data() + digits.size();
}

bool TakesInteger(const IntegerType& type, std::string_view value)
{
    const bool negative = !value.empty() && value.front() == '-';
    if (!value.empty() && (value.front() == '-' || value.front() == '+'))
        value.remove_prefix(1);
    uint64_t magnitude = 0;
    if (!ReadMagnitude(value, &magnitude))
        return false;
    return negative ? magnitude <= type.lowMagnitude : magnitude <= type.high;
}

// Sign, digits with at most one point (a digit on at least one side of it),
// then e or E, a sign and digits.
bool IsDecimalText(std::string_view value, bool* anyNonZeroDigit)
{
    size_t at = 0;
    if (at < value.size() && (value[at] == '-' || value[at] == '+'))
        ++at;
    size_t digits = 0;
    bool point = false;
    *anyNonZeroDigit = false;
    for (; at < value.size(); ++at) {
        if (IsDigit(value[at])) {
            ++digits;
            *anyNonZeroDigit = *anyNonZeroDigit || value[at] != '0';
        } else if (value[at] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0)
        return false;
    if (at == value.size())
        return true;
    if (value[at] != 'e' && value[at] != 'E')
        return false;
    ++at;
    if (at < value.size() && (value[at] == '-' || value[at] == '+'))
        ++at;
    return AllDigits(value.substr(at));
}

// The F4 value the encoder sends for a text: the text read as a double,
// then rounded to the nearest float. A double at or past the midpoint
// between the largest float and the next power of two becomes infinity.
std::optional<float> EncodedSingle(double read)
{
    constexpr double kOverflow = 0x1p128 - 0x1p103;
    if (!(std::fabs(read) < kOverflow))
        return std::nullopt;
    return static_cast<float>(read);
}

// Takes what the encoder sends as a finite value of the type that is not
// zero where the text is not: the usual printed forms of the largest F4
// ("3.4028235e38") read a little above it and round down to it.
bool TakesFloat(std::string_view value, bool single)
{
    bool anyNonZeroDigit = false;
    if (!IsDecimalText(value, &anyNonZeroDigit))
        return false;
    double kept = ReadDouble(std::string(value).c_str());
    if (!std::isfinite(kept))
        return false;
    if (single) {
        const std::optional<float> encoded = EncodedSingle(kept);
        if (!encoded)
            return false;
        kept = *encoded;
    }
    // A value too small for the type would go out as zero.
    return kept != 0 || !anyNonZeroDigit;
}

bool TakesBinary(std::string_view value)
{
    if (value.size() >= 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) {
        const std::string_view digits = value.substr(2);
        return (digits.size() == 1 || digits.size() == 2) && IsHexDigit(digits[0]) &&
               IsHexDigit(digits.back());
    }
    uint64_t byte = 0;
    return ReadMagnitude(value, &byte) && byte <= 255;
}

std::string Refusal(std::string_view type, std::string_view value, const char* rule)
{
    std::string text = "“";
    text += value;
    text += "”不是 ";
    text += type;
    text += " 能存放的值：";
    text += rule;
    return text;
}

}  // namespace

std::string RefuseItemValue(std::string_view type, std::string_view value)
{
    for (const IntegerType& integer : kIntegerTypes) {
        if (integer.type == type)
            return TakesInteger(integer, value) ? std::string() : Refusal(type, value, integer.rule);
    }
    if (type == "F4" || type == "F8") {
        const bool single = type == "F4";
        return TakesFloat(value, single) ? std::string()
                                         : Refusal(type, value, single ? kF4Rule : kF8Rule);
    }
    if (type == "BOOL")
        return value == "0" || value == "1" ? std::string() : Refusal(type, value, kBoolRule);
    if (type == "B")
        return TakesBinary(value) ? std::string() : Refusal(type, value, kBinaryRule);
    return {};
}
