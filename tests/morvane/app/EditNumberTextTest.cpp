#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <limits>
#include <string>

#include "morvane/app/EditNumberText.h"

namespace {

struct IntCase
{
    std::string text;
    int32_t value;
};

struct DoubleCase
{
    double value;
    std::string text;
};

void CheckEveryRule()
{
    EXPECT_EQ(IntToEditText(-5), "-5");
    EXPECT_EQ(IntToEditText(0), "0");
    EXPECT_EQ(IntToEditText(std::numeric_limits<int32_t>::min()), "-2147483648");
    EXPECT_EQ(LongToEditText(2147483647), "2147483647");

    const DoubleCase doubles[] = {
        {2, "2.0000"},          {-0.5, "-0.5000"},   {1234.56789, "1234.5679"},
        {0.00004, "0.0000"},    {1e20, "100000000000000000000.0000"},
    };
    for (const DoubleCase& c : doubles)
        EXPECT_EQ(DoubleToEditText(c.value), c.text) << c.value;

    const IntCase ints[] = {
        {"", 0},
        {"12abc", 12},
        {"  \t-7", -7},
        {"+8", 8},
        {"abc", 0},
        {"- 1", 0},
        {"1.9", 1},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},                    // clamped, never wrapped
        {"99999999999999999999999", 2147483647},
        {"-2147483649", std::numeric_limits<int32_t>::min()},
        {"4294967296", 2147483647},                    // would wrap to 0 in 32 bits
        {"\xA0" "5", 0},                               // 0xA0 is no white space
    };
    for (const IntCase& c : ints) {
        EXPECT_EQ(EditTextToInt(c.text), c.value) << c.text;
        EXPECT_EQ(EditTextToLong(c.text), c.value) << c.text;
    }

    EXPECT_EQ(EditTextToDouble("1.5e3"), 1500.0);
    EXPECT_EQ(EditTextToDouble(" -2.25xyz"), -2.25);
    EXPECT_EQ(EditTextToDouble("2,5"), 2.0);  // a comma ends the number
    EXPECT_EQ(EditTextToDouble(""), 0.0);
    EXPECT_EQ(EditTextToDouble("abc"), 0.0);
    EXPECT_EQ(EditTextToDouble("0x10"), 16.0);
}

}  // namespace

TEST(EditNumberText, WritesAndReadsAsTheCLibrary)
{
    CheckEveryRule();
}

// A window toolkit may set a locale with a decimal comma; the edit's numbers
// must not follow it. The test set-up generates de_DE.UTF-8; without it the
// test fails rather than passing unchecked.
TEST(EditNumberText, IgnoresTheProcessLocale)
{
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
        << "locale de_DE.UTF-8 is missing: run scripts/install-deps";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    CheckEveryRule();
    std::setlocale(LC_ALL, "C");
}
