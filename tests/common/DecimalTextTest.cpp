/*
 * Tests Atol32 and ReadDecimal, which read a decimal number from text: optional leading white
 * space, one sign, then digits up to the first other byte. kCases gives for each text the value
 * Atol32 must return, clamped to the int32_t range. It also gives the sign and magnitude
 * ReadDecimal must report, with the magnitude saturating at the largest uint64_t. The whole table
 * runs under the C locale and again under a German one, so that locale settings cannot change the
 * reading.
 */
#include "common/wrapper/DecimalText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace {

constexpr int32_t kMin32 = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax32 = std::numeric_limits<int32_t>::max();
constexpr uint64_t kMax64 = std::numeric_limits<uint64_t>::max();

struct Case {
    std::string_view text;
    int32_t value;
    bool negative;
    uint64_t magnitude;
};

// A '-' with no digit after it still sets negative with magnitude 0; a second sign, or a blank
// after the sign, ends the reading at zero.
const Case kCases[] = {
    {"", 0, false, 0},
    {"42", 42, false, 42},
    {" \t\n\v\f\r42", 42, false, 42},
    {"+7", 7, false, 7},
    {"-7", -7, true, 7},
    {"  -0012x", -12, true, 12},
    {"12 34", 12, false, 12},
    {"1.5", 1, false, 1},
    {"1,5", 1, false, 1},
    {"abc", 0, false, 0},
    {"-", 0, true, 0},
    {"+-3", 0, false, 0},
    {"- 3", 0, true, 0},
    // 0x85 and 0xA0 are no white space, in any locale.
    {"\xA0" "5", 0, false, 0},
    {"\x85" "5", 0, false, 0},
    {"2147483647", kMax32, false, 2147483647},
    {"2147483648", kMax32, false, 2147483648},
    {"-2147483648", kMin32, true, 2147483648},
    {"-2147483649", kMin32, true, 2147483649},
    {"99999999999999999999999", kMax32, false, kMax64},
    {"-99999999999999999999999", kMin32, true, kMax64},
    {"18446744073709551615", kMax32, false, kMax64},
    {"18446744073709551616", kMax32, false, kMax64},
};

void ExpectAllCases(const char* localeName)
{
    for (const Case& c : kCases) {
        const std::string text(c.text);
        // Each text is read both through a zero-terminated copy and through its string_view, so
        // the two overloads must agree on every case.
        EXPECT_EQ(Atol32(text.c_str()), c.value) << localeName << " '" << text << "'";
        EXPECT_EQ(Atol32(c.text), c.value) << localeName << " '" << text << "'";
        const DecimalReading reading = ReadDecimal(text.c_str());
        EXPECT_EQ(reading.negative, c.negative) << localeName << " '" << text << "'";
        EXPECT_EQ(reading.magnitude, c.magnitude) << localeName << " '" << text << "'";
    }
}

TEST(DecimalText, ReadsLikeAtolWithA32BitLongInEveryLocale)
{
    ExpectAllCases("C");
    // A process locale with a decimal comma and other grouping: the reading
    // must not follow it. The machine set-up generates de_DE.UTF-8.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
        << "locale de_DE.UTF-8 is missing: run scripts/install-deps";
    ExpectAllCases("de_DE.UTF-8");
    // The locale belongs to the whole process, so it is set back for the tests that follow.
    std::setlocale(LC_ALL, "C");
}

TEST(DecimalText, StopsAtTheEndOfAViewAndReadsNullAsEmpty)
{
    const std::string text = "12345";
    // Only the three bytes inside the view are read, though more digits follow in memory.
    EXPECT_EQ(Atol32(std::string_view(text).substr(0, 3)), 123);
    EXPECT_EQ(Atol32(std::string_view()), 0);
    EXPECT_EQ(Atol32(static_cast<const char*>(nullptr)), 0);
    const DecimalReading none = ReadDecimal(static_cast<const char*>(nullptr));
    EXPECT_FALSE(none.negative);
    EXPECT_EQ(none.magnitude, 0u);
}

}  // namespace
