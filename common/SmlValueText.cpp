/*
 * Rewrites two kinds of number text for display and returns 0 to keep the original.
 * UnsignedValueText parses the magnitude after a minus sign, clamps it to 2^(bits-1), and prints
 * the resulting bits as unsigned. ShortFloatText takes only long fixed-notation values and prints
 * the shortest std::to_chars form of the parsed double. For F4 it narrows to float, then falls
 * back to nine significant digits when that text would not read back as the same float.
 */
#include "common/SmlValueText.h"

#include <charconv>
#include <cstdint>
#include <limits>


namespace common {
namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool AllDigits(std::string_view text)
{
    for (const char c : text)
        if (!IsDigit(c))
            return false;
    return !text.empty();
}

// "-"? then more than 16 digits, the first not 0, then "." and digits or
// nothing.
bool IsLongFixed(std::string_view value)
{
    constexpr std::size_t kMostIntegerDigits = 16;
    if (!value.empty() && value.front() == '-')
        value.remove_prefix(1);
    const std::size_t point = value.find('.');
    const std::string_view integer = value.substr(0, point);
    // For example, "-12345678901234567.5" passes with 17 integer digits and a digit fraction,
    // while "0123…" or "1e17" fail and keep their text.
    if (integer.size() <= kMostIntegerDigits || integer.front() == '0' || !AllDigits(integer))
        return false;
    return point == std::string_view::npos || point + 1 == value.size() ||
           AllDigits(value.substr(point + 1));
}

template <typename Float>
bool ReadsBackAs(const char* begin, const char* end, Float value)
{
    // The text is read as a double and only then narrowed, the way the header says the encoder
    // reads F4. A shortest float text that rounds differently through a double fails here.
    double read = 0;
    std::from_chars(begin, end, read);
    return static_cast<Float>(read) == value;
}

}  // namespace

std::size_t UnsignedValueText(std::string_view value, int bits, char* out)
{
    if (value.size() < 2 || value.front() != '-' || (bits != 32 && bits != 64))
        return 0;
    // An unsigned reading takes digits only: a second sign or a blank stops
    // it short of the end.
    const char* const end = value.data() + value.size();
    uint64_t digits = 0;
    const auto [stop, error] = std::from_chars(value.data() + 1, end, digits);
    if (stop != end)
        return 0;
    const uint64_t lowest = uint64_t{1} << (bits - 1);
    const uint64_t mask = bits == 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
    // With bits 32, "-1" gives magnitude 1 and shows 4294967295. "-9999999999" exceeds 2^31, is
    // clamped to 2147483648, and shows 2147483648.
    const uint64_t magnitude =
        error == std::errc::result_out_of_range || digits > lowest ? lowest : digits;
    const uint64_t unsignedValue = (0 - magnitude) & mask;
    return static_cast<std::size_t>(
        std::to_chars(out, out + kSmlValueRoom, unsignedValue).ptr - out);
}

std::size_t ShortFloatText(std::string_view value, bool single, char* out)
{
    if (!IsLongFixed(value))
        return 0;
    double read = 0;
    if (std::from_chars(value.data(), value.data() + value.size(), read).ec != std::errc())
        return 0;
    char* const end = out + kSmlValueRoom;
    if (!single)
        return static_cast<std::size_t>(std::to_chars(out, end, read).ptr - out);
    // A value beyond float's range would not fit an F4, so its text is left as it stands.
    if (read > std::numeric_limits<float>::max() || read < -std::numeric_limits<float>::max())
        return 0;
    const auto narrow = static_cast<float>(read);
    char* written = std::to_chars(out, end, narrow).ptr;
    // Read through a double, the shortest F4 text can round to a neighbour;
    // nine significant digits never do.
    if (!ReadsBackAs(out, written, narrow))
        written = std::to_chars(out, end, narrow, std::chars_format::general,
                                std::numeric_limits<float>::max_digits10)
                      .ptr;
    return static_cast<std::size_t>(written - out);
}

}  // namespace common
