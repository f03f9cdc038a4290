/*
 * Tests the number reading and writing helpers of the item codec. Integer reads clamp out-of-range
 * text to the type's limits rather than wrapping. Float reads match strtod, and each reader gives
 * the same result from a string_view as from the matching C string. The append helpers write as
 * printf does.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <string>

#include "kest/codec/NumberText.h"

TEST(NumberText, IntegersClampInsteadOfWrapping)
{
    // The columns give the expected result of ReadInt32, ReadInt64, ReadUnsigned32 and
    // ReadUnsigned64 for each text. Leading whitespace and a '+' are accepted, and trailing junk
    // is ignored. Unsigned reads clamp a negative value to the signed minimum of the same width
    // and then reinterpret it. For example, "-2147483649" becomes INT32_MIN, which reads as
    // 0x80000000.
    const struct {
        const char* text;
        int64_t int32;
        int64_t int64;
        uint64_t unsigned32;
        uint64_t unsigned64;
    } cases[] = {
        {"0", 0, 0, 0, 0},
        {" \t\n+17x", 17, 17, 17, 17},
        {"-1", -1, -1, 0xFFFFFFFF, UINT64_MAX},
        {"", 0, 0, 0, 0},
        {"- 5", 0, 0, 0, 0},
        {"2147483648", INT32_MAX, 2147483648, 2147483648u, 2147483648u},
        {"-2147483649", INT32_MIN, -2147483649, 0x80000000, static_cast<uint64_t>(-2147483649)},
        {"4294967296", INT32_MAX, 4294967296, 0xFFFFFFFF, 4294967296u},
        {"9223372036854775808", INT32_MAX, INT64_MAX, 0xFFFFFFFF, 0x8000000000000000},
        {"-9223372036854775809", INT32_MIN, INT64_MIN, 0x80000000, 0x8000000000000000},
        {"18446744073709551615", INT32_MAX, INT64_MAX, 0xFFFFFFFF, UINT64_MAX},
        {"99999999999999999999999", INT32_MAX, INT64_MAX, 0xFFFFFFFF, UINT64_MAX},
        {"-99999999999999999999999", INT32_MIN, INT64_MIN, 0x80000000, 0x8000000000000000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadInt32(c.text), c.int32) << c.text;
        EXPECT_EQ(ReadInt64(c.text), c.int64) << c.text;
        EXPECT_EQ(ReadUnsigned32(c.text), c.unsigned32) << c.text;
        EXPECT_EQ(ReadUnsigned64(c.text), c.unsigned64) << c.text;
    }
    EXPECT_EQ(ReadInt32(nullptr), 0);
}

TEST(NumberText, FloatsFollowStrtod)
{
    // As with strtod, hex floats are read, only '.' counts as the decimal point ("1,5" reads 1.0),
    // and overflow gives infinity.
    EXPECT_EQ(ReadDouble("  -1.25e2xyz"), -125.0);
    EXPECT_EQ(ReadDouble("0x1.8p1"), 3.0);
    EXPECT_EQ(ReadDouble("abc"), 0.0);
    EXPECT_EQ(ReadDouble("1,5"), 1.0);
    EXPECT_TRUE(std::isinf(ReadDouble("1e400")));
    EXPECT_EQ(ReadDouble(nullptr), 0.0);
}

// A text given as a view reads as the same text given as a C string: plain
// decimals take a quicker road than strtod, everything else strtod's own.
TEST(NumberText, ViewsReadAsTheirCString)
{
    // Results are compared bit for bit, so -0 must keep its sign. NaNs are compared only by sign,
    // because their payloads may differ.
    const char* const floats[] = {
        "1.5", "-0.25", "  \t+3.75e1", "-0", "+-5", "-+5", ".5", "5.", ".", "-.e1", "1e", "1e+",
        "1.e5", "0x1.8p1", "-0X10", "00x1p3", "inf", "-Infinity", "nan", "-nan(12)", "1e400",
        "-1e400", "1e-400", "4.9e-324", "2.2250738585072011e-308", "0.1000000000000000055511151231257827",
        "123456789012345678901234567890", "1,5", "3.4028236e38", "abc", "", " ", "9x",
    };
    for (const char* text : floats) {
        const double fromPointer = ReadDouble(text);
        const double fromView = ReadDouble(std::string_view(text));
        if (std::isnan(fromPointer)) {
            EXPECT_TRUE(std::isnan(fromView)) << text;
            EXPECT_EQ(std::signbit(fromView), std::signbit(fromPointer)) << text;
        } else {
            EXPECT_EQ(std::bit_cast<uint64_t>(fromView), std::bit_cast<uint64_t>(fromPointer)) << text;
        }
    }
    // A view ends where it ends, not at a zero byte beyond it.
    EXPECT_EQ(ReadDouble(std::string_view("12.5e3", 4)), 12.5);
    EXPECT_EQ(ReadInt32(std::string_view("12345", 3)), 123);
    EXPECT_EQ(ReadInt64(std::string_view("-9223372036854775809", 20)), INT64_MIN);
    EXPECT_EQ(ReadUnsigned32(std::string_view("4294967295x", 10)), 0xFFFFFFFFu);
    EXPECT_EQ(ReadUnsigned64(std::string_view(" -1", 3)), UINT64_MAX);
}

TEST(NumberText, WritesLikePrintf)
{
    std::string text;
    AppendInteger(text, INT64_MIN);
    text += '|';
    AppendFixed(text, 1.5);
    text += '|';
    // The value rounds to zero but keeps its minus sign, and INT64_MIN is written in full.
    AppendFixed(text, -0.0000004);
    text += '|';
    AppendFixed(text, 1e20);
    text += '|';
    AppendFixed(text, INFINITY);
    EXPECT_EQ(text, "-9223372036854775808|1.500000|-0.000000|100000000000000000000.000000|inf");
}
