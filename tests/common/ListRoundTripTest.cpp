// Whatever join or append writes, split reads back unchanged.

#include "DebugCapture.h"

#include "common/wrapper/CommonWrapper.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// The elements stress quoting: lone and unbalanced braces, trailing backslashes,
// backslash-newline, escape-like texts that must stay literal, quotes, $ ; [ ], and 0x85 and 0xA0
// alone and inside UTF-8. Each control byte from 1 to 31 is added alone and between two letters.
Strings AwkwardElements()
{
    Strings elements = {
        "", " ", "{", "}", "{}", "}{", "{{", "}}", "{a", "a}", "{a}", "{a} b", "a{b", "a}b{",
        "\\", "a\\", "\\\\", "a\\\\", "\\{", "\\}", "a\\{", "{a\\", "\\\n", "a\\\nb", "\\\n  x",
        "\"", "\"\"", "\"a b\"", "a\"b", "$", "$x", "[", "]", "a[b]c", ";", "a;b", "a b",
        "  lead", "trail  ", "\\ ", "#", "\\x41", "\\101", "\\u0041", "\\0",
        "\xE4\xBD\xA0", "\xE4\xBD\xA0\xE5\xA5\xBD", "\xA0", "\x85", "\xA0x", "x\xA0", "\x85x",
        "x\x85", "\xA0 \x85", "{\xA0}", "\"\xA0\"", "caf\xC3\xA9",
    };
    for (int byte = 1; byte < 32; ++byte) {
        elements.push_back(std::string(1, static_cast<char>(byte)));
        elements.push_back("a" + std::string(1, static_cast<char>(byte)) + "b");
    }
    elements.push_back("\x7F");
    elements.push_back("\xFF");
    return elements;
}

void ExpectSplitGives(const std::string& list, const Strings& elements)
{
    // back starts non-empty, so the test also shows that ListSplit replaces the vector's contents
    // rather than adding to them.
    Strings back{"stale"};
    ASSERT_EQ(ListSplit(list, back), 0) << list;
    EXPECT_EQ(back, elements) << list;
}

TEST(ListRoundTrip, EachAwkwardElementAlone)
{
    DebugCapture debug;
    for (const std::string& element : AwkwardElements())
        ExpectSplitGives(ListJoin(Strings{element}), Strings{element});
    // A list that join wrote must split without writing any error text.
    EXPECT_TRUE(debug.Take().empty());
}

TEST(ListRoundTrip, AwkwardElementsInPairsAndAllTogether)
{
    DebugCapture debug;
    const Strings all = AwkwardElements();
    // The whole list at once, then every ordered pair, each element paired with itself included.
    ExpectSplitGives(ListJoin(all), all);
    for (const std::string& first : all) {
        for (const std::string& second : all)
            ExpectSplitGives(ListJoin(Strings{first, second}), Strings{first, second});
    }
    EXPECT_TRUE(debug.Take().empty());
}

TEST(ListRoundTrip, AppendingOneByOneGivesTheSameElements)
{
    const Strings all = AwkwardElements();
    std::string list;
    // Appending one element at a time must give a list that splits back into the same elements as
    // a join does.
    for (const std::string& element : all)
        ListAppendPtrs(list, element.c_str());
    ExpectSplitGives(list, all);
}

// Random byte strings (no zero byte), biased toward the characters that
// matter to quoting.
TEST(ListRoundTrip, RandomByteStringsFromAFixedSeed)
{
    // A fixed seed makes any failing round come out the same on every run.
    std::mt19937 random(20240611);
    const std::string special = "{}\\\"$;[] \t\n\v\f\r\x85\xA0";
    std::uniform_int_distribution<int> anyByte(1, 255);
    std::uniform_int_distribution<int> coin(0, 1);
    std::uniform_int_distribution<std::size_t> pickSpecial(0, special.size() - 1);
    std::uniform_int_distribution<int> length(0, 12);
    std::uniform_int_distribution<int> count(0, 6);

    for (int round = 0; round < 3000; ++round) {
        Strings elements(static_cast<std::size_t>(count(random)));
        for (std::string& element : elements) {
            const int n = length(random);
            for (int i = 0; i < n; ++i) {
                // About half the bytes come from the special set, the rest from any nonzero byte.
                element.push_back(coin(random) ? special[pickSpecial(random)]
                                               : static_cast<char>(anyByte(random)));
            }
        }
        ExpectSplitGives(ListJoin(elements), elements);
        std::string appended;
        for (const std::string& element : elements)
            ListAppendPtrs(appended, element.c_str());
        ExpectSplitGives(appended, elements);
        // Stopping at the first failing round reports it once, instead of once for each of the
        // remaining rounds.
        if (HasFatalFailure() || HasNonfatalFailure())
            return;
    }
}

}  // namespace
