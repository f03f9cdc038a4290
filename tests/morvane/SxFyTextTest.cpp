/*
 * Tests the two conversions between stream and function numbers and their SxFy text, then
 * SML_DATA's reply and auto flag checks and its copying. The parse table fixes the lenient
 * reading: the first character is skipped, the first upper-case F separates the two halves, and
 * each half is read as a decimal number that may have leading white space, one sign and trailing
 * junk. A number past the int range saturates to INT_MAX or INT_MIN, and a half that holds no
 * number reads as 0.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "morvane/library/SML_DATA.h"
#include "morvane/library/SxFyText.h"

namespace {

// One parse expectation: a text and the stream and function it must read as.
struct ParseCase
{
    std::string text;
    int stream;
    int function;
};

std::pair<int, int> Parse(const std::string& text)
{
    // The outputs start at values that no case expects, so a case that expects 0 also proves that
    // SxFyToNumbers writes both outputs even when it finds nothing, as with "S1" or "".
    int stream = 12345;
    int function = 67890;
    SxFyToNumbers(text, &stream, &function);
    return {stream, function};
}

}  // namespace

TEST(SxFyText, NumbersToSxFyWritesPlainDecimal)
{
    // Output is plain decimal with a minus sign only for negatives and no padding, so INT_MIN is
    // written in full.
    EXPECT_EQ(NumbersToSxFy(1, 13), "S1F13");
    EXPECT_EQ(NumbersToSxFy(0, 0), "S0F0");
    EXPECT_EQ(NumbersToSxFy(-1, 2), "S-1F2");
    EXPECT_EQ(NumbersToSxFy(INT_MAX, INT_MIN), "S2147483647F-2147483648");
}

TEST(SxFyText, SxFyToNumbersReadsEveryForm)
{
    // Each row gives a text and the numbers expected from it; the trailing comments give the rule
    // that the row pins down.
    const ParseCase cases[] = {
        {"S1F13", 1, 13},
        {"S6F11", 6, 11},
        {"S01F001", 1, 1},
        {"S 12F 3", 12, 3},
        {"S\t12F\n3", 12, 3},
        {"S-1F2", -1, 2},
        {"S+4F+5", 4, 5},
        {"S1F1x", 1, 1},
        {"S1xF2", 1, 2},
        {"X7F3", 7, 3},        // the first character is never looked at
        {"SF5", 0, 5},
        {"1F1", 0, 1},         // the leading digit is the skipped character
        {"F", 0, 0},
        {"F9", 0, 9},
        {"s1f1", 0, 0},        // only an upper-case F separates
        {"S1f1F2", 1, 2},      // the stream text "1f1" reads as 1
        {"S1", 0, 0},
        {"", 0, 0},
        {"S1F", 1, 0},
        {"S1F2F3", 1, 2},      // the first F separates
        {"S--1F-+2", 0, 0},
        {"S\xA0" "1F1", 0, 1}, // 0xA0 is no white space for a number
        // A 32-bit long saturates and never wraps.
        {"S2147483647F-2147483648", INT_MAX, INT_MIN},
        {"S2147483648F-2147483649", INT_MAX, INT_MIN},
        {"S4294967297F-4294967297", INT_MAX, INT_MIN},
        {"S99999999999999999999999F-99999999999999999999999", INT_MAX, INT_MIN},
        {"S18446744073709551617F-18446744073709551617", INT_MAX, INT_MIN},  // 2^64 + 1
        {"S00000000000000000000007F-0000000000000000000000008", 7, -8},
    };
    // The trace names the failing text, since one test runs every row.
    for (const ParseCase& c : cases) {
        SCOPED_TRACE("text '" + c.text + "'");
        EXPECT_EQ(Parse(c.text), std::make_pair(c.stream, c.function));
    }
}

TEST(SxFyText, NumbersSurviveARoundTrip)
{
    // Zero, the signs, digit-count and byte boundaries, and the int limits with their neighbours;
    // every pair of these values, 15 × 15 = 225 in all, must read back as written.
    const int values[] = {0, 1, -1, 9, 10, 255, 256, 32767, -32768, 65535,
                          1000000, INT_MAX, INT_MIN, INT_MAX - 1, INT_MIN + 1};
    for (int s : values) {
        for (int f : values) {
            SCOPED_TRACE(NumbersToSxFy(s, f));
            EXPECT_EQ(Parse(NumbersToSxFy(s, f)), std::make_pair(s, f));
        }
    }
}

// A default SML_DATA has every text empty and neither flag set; only the exact lower-case texts
// "reply" and "auto" count, so case, spaces and other truthy words do not.
TEST(StoredMessage, OnlyTheExactFlagTextsCount)
{
    SML_DATA message;
    EXPECT_TRUE(message.sxfy.empty() && message.name.empty() && message.autoFlag.empty() &&
                message.smlText.empty() && message.replyFlag.empty());
    EXPECT_FALSE(message.NeedsReply());
    EXPECT_FALSE(message.IsAutoReply());

    // "auto" as the reply flag and, below, "reply" as the auto flag both fail, so each flag
    // accepts only its own word.
    for (const char* text : {"Reply", "yes", "reply ", "REPLY", "no", "auto", "1"}) {
        message.replyFlag = text;
        EXPECT_FALSE(message.NeedsReply()) << text;
    }
    for (const char* text : {"Auto", "yes", " auto", "reply", "no", "1"}) {
        message.autoFlag = text;
        EXPECT_FALSE(message.IsAutoReply()) << text;
    }
    message.replyFlag = "reply";
    message.autoFlag = "auto";
    EXPECT_TRUE(message.NeedsReply());
    EXPECT_TRUE(message.IsAutoReply());
}

// After a copy, changing the copy's name and body leaves the original as it was, and the copy
// carries the original's sxfy.
TEST(StoredMessage, CopiesAreIndependent)
{
    SML_DATA original;
    original.sxfy = "S1F1";
    original.name = "name";
    original.smlText = "<L>";
    SML_DATA copy = original;
    copy.name += "2";
    copy.smlText.clear();
    EXPECT_EQ(original.name, "name");
    EXPECT_EQ(original.smlText, "<L>");
    EXPECT_EQ(copy.sxfy, "S1F1");
}
