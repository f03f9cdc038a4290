#include "kest/codec/NumberText.h"

#include "common/wrapper/DecimalText.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace {

// The reading clamped to [-lowMagnitude, high], as two's complement bits.
uint64_t Clamp(const DecimalReading& reading, uint64_t lowMagnitude, uint64_t high)
{
    if (!reading.negative)
        return reading.magnitude > high ? high : reading.magnitude;
    const uint64_t magnitude = reading.magnitude > lowMagnitude ? lowMagnitude : reading.magnitude;
    return 0 - magnitude;
}

constexpr uint64_t kInt32Low = uint64_t{1} << 31;
constexpr uint64_t kInt64Low = uint64_t{1} << 63;

// A "C" locale object for strtod_l, made once and kept for the process: it
// never changes, so every thread may use it.
locale_t CLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

bool IsCSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Plain decimal text (digits, a point, an exponent) that std::from_chars
// reads exactly as strtod does, both rounding correctly; false for what
// only strtod takes (hexadecimal, infinity, nan) and for values out of
// range, which strtod rounds to infinity or zero.
bool ReadPlainDecimal(std::string_view text, double& value)
{
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i == text.size() || !(IsDigit(text[i]) || text[i] == '.'))
        return false;
    if (text[i] == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X'))
        return false;
    const auto result =
        std::from_chars(text.data() + i, text.data() + text.size(), value, std::chars_format::general);
    if (result.ec != std::errc())
        return false;
    if (negative)
        value = -value;
    return true;
}

template <typename Float>
bool ReadsBack(const std::string& out, std::size_t from, Float value)
{
    return static_cast<Float>(ReadDouble(out.c_str() + from)) == value;
}

template <typename Float>
void AppendExact(std::string& out, Float value)
{
    const std::size_t from = out.size();
    AppendFixed(out, static_cast<double>(value));
    if (std::isnan(value) || ReadsBack(out, from, value))
        return;
    out.resize(from);
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
    if (ReadsBack(out, from, value))
        return;
    // Read through a double, the shortest F4 text could round the other way;
    // nine significant digits never do.
    out.resize(from);
    result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general,
                           std::numeric_limits<Float>::max_digits10);
    out.append(buffer, result.ptr);
}

}  // namespace

int32_t ReadInt32(const char* text)
{
    return Atol32(text);
}

int32_t ReadInt32(std::string_view text)
{
    return Atol32(text);
}

int64_t ReadInt64(const char* text)
{
    return static_cast<int64_t>(Clamp(ReadDecimal(text), kInt64Low, kInt64Low - 1));
}

int64_t ReadInt64(std::string_view text)
{
    return static_cast<int64_t>(Clamp(ReadDecimal(text), kInt64Low, kInt64Low - 1));
}

uint32_t ReadUnsigned32(const char* text)
{
    return static_cast<uint32_t>(
        Clamp(ReadDecimal(text), kInt32Low, std::numeric_limits<uint32_t>::max()));
}

uint32_t ReadUnsigned32(std::string_view text)
{
    return static_cast<uint32_t>(
        Clamp(ReadDecimal(text), kInt32Low, std::numeric_limits<uint32_t>::max()));
}

uint64_t ReadUnsigned64(const char* text)
{
    return Clamp(ReadDecimal(text), kInt64Low, std::numeric_limits<uint64_t>::max());
}

uint64_t ReadUnsigned64(std::string_view text)
{
    return Clamp(ReadDecimal(text), kInt64Low, std::numeric_limits<uint64_t>::max());
}

double ReadDouble(const char* text)
{
    if (text == nullptr)
        return 0;
    const locale_t locale = CLocale();
    if (locale == static_cast<locale_t>(nullptr))
        return std::strtod(text, nullptr);
    return strtod_l(text, nullptr, locale);
}

double ReadDouble(std::string_view text)
{
    double value = 0;
    if (ReadPlainDecimal(text, value))
        return value;
    return ReadDouble(std::string(text).c_str());
}

void AppendInteger(std::string& out, int64_t value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void AppendFixed(std::string& out, double value)
{
    // The largest double has 309 integer digits; 6 decimals, sign and point
    // fit with room to spare.
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    out.append(buffer, result.ptr);
}

void AppendFloat(std::string& out, double value)
{
    AppendExact(out, value);
}

void AppendFloat(std::string& out, float value)
{
    AppendExact(out, value);
}
