/*
 * Reads a leading decimal integer as a sign and a 64-bit magnitude that saturates instead of
 * wrapping; Atol32 then clamps that reading to the int32_t range. The const char* overloads read a
 * null pointer as empty text and otherwise hand the text to the string_view forms.
 */
#include "common/wrapper/DecimalText.h"

#include <limits>

namespace {

bool IsCSpace(char c)
{
    // The range '\t' to '\r' holds tab, newline, vertical tab, form feed and carriage return, the
    // "C" locale's white space besides the blank.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

}  // namespace

DecimalReading ReadDecimal(std::string_view text)
{
    DecimalReading reading;
    size_t i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        reading.negative = text[i++] == '-';
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    // Below kSafe a further digit cannot overflow; only then is it checked.
    constexpr uint64_t kSafe = kMax / 10;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        const auto digit = static_cast<uint64_t>(text[i] - '0');
        // Worked case: a magnitude of kSafe (1844674407370955161) with digit 5 passes, since (kMax
        // - 5) / 10 equals it, and becomes exactly kMax; digit 6 fails the test and saturates to
        // kMax.
        if (reading.magnitude < kSafe || reading.magnitude <= (kMax - digit) / 10)
            reading.magnitude = reading.magnitude * 10 + digit;
        else
            reading.magnitude = kMax;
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
    constexpr uint64_t kLowMagnitude = uint64_t{1} << 31;
    if (reading.negative) {
        // 2^31 is 2147483648, so "-2147483648" lands on min here, and the negation below only sees
        // magnitudes up to 2147483647.
        if (reading.magnitude >= kLowMagnitude)
            return std::numeric_limits<int32_t>::min();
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
