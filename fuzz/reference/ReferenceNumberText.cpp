// Today's number reading of the item codec, kept as the reference that the
// differential fuzz target holds the codec against. Test code only.

#include "reference/ReferenceItemCodec.h"


#include <charconv>
#include <clocale>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string_view>

namespace reference {
namespace {

// A sign and a magnitude read separately; the magnitude saturates at the largest uint64_t instead
// of wrapping, so each caller clamps it to its own range.
struct DecimalReading {
    bool negative = false;
    uint64_t magnitude = 0;
};

bool IsCSpace(char c)
{
    // The C locale's white space: a blank and the codes 9 to 13.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Skips leading white space, takes one optional sign, then reads digits up to the first other
// character; with no digits the magnitude stays 0, so "-" reads as a negative zero, which every
// caller turns into 0.
DecimalReading ReadDecimal(std::string_view text)
{
    DecimalReading reading;
    size_t i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        reading.negative = text[i++] == '-';
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        const auto digit = static_cast<uint64_t>(text[i] - '0');
        // magnitude * 10 + digit exceeds kMax exactly when magnitude > (kMax - digit) / 10, so the
        // test runs before the multiplication; once saturated the magnitude stays at kMax for
        // every later digit.
        if (reading.magnitude > (kMax - digit) / 10)
            reading.magnitude = kMax;
        else
            reading.magnitude = reading.magnitude * 10 + digit;
    }
    return reading;
}

DecimalReading ReadDecimal(const char* text)
{
    return text == nullptr ? DecimalReading{} : ReadDecimal(std::string_view(text));
}

int32_t Atol32(std::string_view text)
{
    const DecimalReading reading = ReadDecimal(text);
    // 2^31 is the magnitude of INT32_MIN: "-2147483648" gives the minimum and "2147483648" gives
    // 2147483647.
    constexpr uint64_t kLowMagnitude = uint64_t{1} << 31;
    if (reading.negative) {
        if (reading.magnitude >= kLowMagnitude)
            return std::numeric_limits<int32_t>::min();
        // The magnitude is below 2^31 here, so the cast fits before the negation.
        return -static_cast<int32_t>(reading.magnitude);
    }
    if (reading.magnitude >= kLowMagnitude)
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(reading.magnitude);
}

int32_t Atol32(const char* text)
{
    return text == nullptr ? 0 : Atol32(std::string_view(text));
}

// The reading clamped to [-lowMagnitude, high], as two's complement bits.
uint64_t Clamp(const DecimalReading& reading, uint64_t lowMagnitude, uint64_t high)
{
    if (!reading.negative)
        return reading.magnitude > high ? high : reading.magnitude;
    // A negative value is capped at lowMagnitude, then 0 - magnitude wraps in unsigned arithmetic
    // to its two's complement bits: "-5" gives 2^64 - 5, which ReadInt64 casts back to -5.
    const uint64_t magnitude = reading.magnitude > lowMagnitude ? lowMagnitude : reading.magnitude;
    return 0 - magnitude;
}

constexpr uint64_t kInt32Low = uint64_t{1} << 31;
constexpr uint64_t kInt64Low = uint64_t{1} << 63;

// A "C" locale object for strtod_l, made once and kept for the process: it
// never changes, so every thread may use it.
locale_t CLocale()
{
    // Made once by the function-local static; the result may be null if newlocale fails, and
    // ReadDouble handles that case.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

}  // namespace

int32_t ReadInt32(const char* text)
{
    return Atol32(text);
}

int64_t ReadInt64(const char* text)
{
    return static_cast<int64_t>(Clamp(ReadDecimal(text), kInt64Low, kInt64Low - 1));
}

uint32_t ReadUnsigned32(const char* text)
{
    // The 32-bit cast keeps the low bits of a negative value: "-1" gives 4294967295, while
    // "5000000000" clamps to 4294967295.
    return static_cast<uint32_t>(
        Clamp(ReadDecimal(text), kInt32Low, std::numeric_limits<uint32_t>::max()));
}

uint64_t ReadUnsigned64(const char* text)
{
    // As with 32 bits, "-1" reads as 2^64 - 1.
    return Clamp(ReadDecimal(text), kInt64Low, std::numeric_limits<uint64_t>::max());
}

double ReadDouble(const char* text)
{
    if (text == nullptr)
        return 0;
    const locale_t locale = CLocale();
    // Without the C locale object, the process locale decides the decimal point.
    if (locale == static_cast<locale_t>(nullptr))
        return std::strtod(text, nullptr);
    return strtod_l(text, nullptr, locale);
}

}  // namespace reference
