#include <gtest/gtest.h>

#include <string>

#include "morvane/app/ItemValueCheck.h"

namespace {

struct Case
{
    const char* type;
    const char* value;
    bool taken;
};

}  // namespace

TEST(ItemValueCheck, TakesOnlyPlainNumbersTheTypeCanHold)
{
    const Case cases[] = {
        // Integers: digits with an optional sign, within the type's range.
        {"I1", "127", true}, {"I1", "-128", true}, {"I1", "+5", true}, {"I1", "007", true},
        {"I1", "128", false}, {"I1", "-129", false},
        {"I2", "32767", true}, {"I2", "-32768", true}, {"I2", "70000", false},
        {"I4", "2147483647", true}, {"I4", "-2147483648", true},
        {"I4", "2147483648", false}, {"I4", "-2147483649", false},
        {"I8", "9223372036854775807", true}, {"I8", "-9223372036854775808", true},
        {"I8", "9223372036854775808", false}, {"I8", "-9223372036854775809", false},
        {"U1", "255", true}, {"U1", "0", true}, {"U1", "-0", true},
        {"U1", "256", false}, {"U1", "-1", false},
        {"U2", "65535", true}, {"U2", "65536", false},
        {"U4", "4294967295", true}, {"U4", "4294967296", false}, {"U4", "-1", false},
        {"U8", "18446744073709551615", true}, {"U8", "18446744073709551616", false},
        {"U8", "99999999999999999999999", false},
        {"U4", "abc", false}, {"U4", "", false}, {"U4", "12abc", false}, {"U4", " 5", false},
        {"U4", "5 ", false}, {"U4", "1.0", false}, {"U4", "0x10", false}, {"U4", "+", false},
        {"U4", "--1", false}, {"U4", "1e3", false},
        // Floats: digits, an optional point, an optional exponent.
        {"F4", "1.5", true}, {"F4", "-1.5e3", true}, {"F4", "5", true}, {"F4", ".5", true},
        {"F4", "5.", true}, {"F4", "+2E-3", true}, {"F4", "0", true}, {"F4", "0.0e0", true},
        {"F4", "3.4e38", true}, {"F4", "1e-40", true},
        {"F4", "1,5", false}, {"F4", "0x10", false}, {"F4", "1e39", false},
        {"F4", "1e-50", false}, {"F4", "inf", false}, {"F4", "nan", false}, {"F4", ".", false},
        {"F4", "1e", false}, {"F4", "e5", false}, {"F4", "1.5.2", false}, {"F4", "", false},
        {"F8", "1e39", true}, {"F8", "1.7976931348623157e308", true}, {"F8", "1e309", false},
        {"F8", "1e-400", false}, {"F8", "0e-400", true}, {"F8", "1,5", false},
        // Booleans: 0 or 1.
        {"BOOL", "1", true}, {"BOOL", "0", true}, {"BOOL", "true", false},
        {"BOOL", "2", false}, {"BOOL", "01", false}, {"BOOL", "", false},
        // Binary: 0-255 in decimal, or 0x and one or two hex digits.
        {"B", "0", true}, {"B", "255", true}, {"B", "0x1", true}, {"B", "0xff", true},
        {"B", "0XA0", true}, {"B", "256", false}, {"B", "0x123", false}, {"B", "0x", false},
        {"B", "0xg", false}, {"B", "-1", false}, {"B", "+1", false}, {"B", "1a", false},
        {"B", "", false},
        // ASCII and texts that are no value type: everything.
        {"A", "anything at all", true}, {"L", "x", true}, {"", "x", true},
    };
    for (const Case& c : cases) {
        const std::string refusal = RefuseItemValue(c.type, c.value);
        EXPECT_EQ(refusal.empty(), c.taken) << c.type << " '" << c.value << "': " << refusal;
    }
}

TEST(ItemValueCheck, TheRefusalNamesTheValueAndWhatTheTypeTakes)
{
    const struct
    {
        const char* type;
        const char* value;
        const char* text;
    } cases[] = {
        {"I2", "70000", "“70000”不是 I2 能存放的值：I2 取 -32768 到 32767 的十进制整数"},
        {"U4", "abc", "“abc”不是 U4 能存放的值：U4 取 0 到 4294967295 的十进制整数"},
        {"F4", "1,5",
         "“1,5”不是 F4 能存放的值：F4 取十进制数，小数点为“.”，可带指数（如 -1.5e3），"
         "绝对值不超过 3.4028235e38，不为 0 时不小于 1e-45"},
        {"F4", "1e-46",
         "“1e-46”不是 F4 能存放的值：F4 取十进制数，小数点为“.”，可带指数（如 -1.5e3），"
         "绝对值不超过 3.4028235e38，不为 0 时不小于 1e-45"},
        {"F8", "1e-400",
         "“1e-400”不是 F8 能存放的值：F8 取十进制数，小数点为“.”，可带指数（如 -1.5e3），"
         "绝对值不超过 1.7976931348623157e308，不为 0 时不小于 5e-324"},
        {"BOOL", "true", "“true”不是 BOOL 能存放的值：BOOL 取 0 或 1"},
        {"B", "0x123",
         "“0x123”不是 B 能存放的值：B 取 0 到 255 的十进制整数，或 0x 后跟一到两位十六进制数字"
         "（如 0x1F）"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RefuseItemValue(c.type, c.value), c.text);
}

// A float text is taken exactly when the encoder sends it as a finite value
// of the type, and not as zero from a text that is not zero: it reads the
// text as a double and rounds that to the nearest F4.
TEST(ItemValueCheck, TakesEveryFloatTextTheEncoderSendsAsAFiniteValue)
{
    const Case cases[] = {
        // The printed forms of the largest F4 round to it.
        {"F4", "3.4028235e38", true}, {"F4", "3.40282347e38", true},
        {"F4", "-3.4028235e38", true}, {"F4", "340282346638528859811704183484516925440", true},
        {"F4", "3.40282356e38", true},  // below the midpoint to the next power of two
        {"F4", "3.40282356779733661637539395458142568448e38", false},  // the midpoint itself
        {"F4", "3.4028236e38", false}, {"F4", "-3.4028236e38", false},
        // The smallest F4 and what rounds to it or to zero.
        {"F4", "1.4e-45", true}, {"F4", "8e-46", true}, {"F4", "7e-46", false},
        {"F4", "-1e-50", false},
        // F8 likewise.
        {"F8", "1.7976931348623157e308", true}, {"F8", "-1.7976931348623157e308", true},
        {"F8", "1.7976931348623158e308", true}, {"F8", "1.8e308", false},
        {"F8", "-1.8e308", false}, {"F8", "4.9e-324", true}, {"F8", "2e-324", false},
    };
    for (const Case& c : cases) {
        const std::string refusal = RefuseItemValue(c.type, c.value);
        EXPECT_EQ(refusal.empty(), c.taken) << c.type << " '" << c.value << "': " << refusal;
    }
    // The limits a refusal names, the largest and the smallest above zero,
    // are values the type takes, with either sign; whatever lies between
    // them is taken too, and the next printed value past each is not.
    const struct
    {
        const char* type;
        const char* tooLarge;
        const char* tooSmall;
    } types[] = {{"F4", "3.4028236e38", "1e-46"}, {"F8", "1.8e308", "1e-400"}};
    for (const auto& type : types) {
        const std::string refusal = RefuseItemValue(type.type, "1e999");
        const std::string largest = "绝对值不超过 ";
        const std::string smallest = "，不为 0 时不小于 ";
        const size_t large = refusal.find(largest);
        const size_t small = refusal.find(smallest);
        ASSERT_NE(large, std::string::npos) << refusal;
        ASSERT_NE(small, std::string::npos) << refusal;
        const std::string high = refusal.substr(large + largest.size(), small - large - largest.size());
        const std::string low = refusal.substr(small + smallest.size());
        for (const std::string& limit : {high, low}) {
            EXPECT_EQ(RefuseItemValue(type.type, limit), "") << type.type << " " << limit;
            EXPECT_EQ(RefuseItemValue(type.type, "-" + limit), "") << type.type << " -" << limit;
        }
        EXPECT_EQ(RefuseItemValue(type.type, "1"), "");
        for (const char* beyond : {type.tooLarge, type.tooSmall})
            EXPECT_EQ(RefuseItemValue(type.type, beyond),
                      std::string("“") + beyond + refusal.substr(refusal.find("”")))
                << type.type << " " << beyond;
    }
}
