/*
 * Tests common_listSplit, which parses a list text into one Common block holding a pointer array
 * followed by the element texts. It stores the count and the array and returns 0 or an error code.
 * SplitCases pairs each input with its expected code and with either the elements or the one text
 * written to the debugger output, which DebugCapture collects. The later tests check the block's
 * layout, empty and null input, and that either output may be null.
 */
#include "DebugCapture.h"

#include "common/CommonExports.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

struct CommonFree {
    void operator()(char** block) const { common_free(block); }
};
using ElementArray = std::unique_ptr<char*, CommonFree>;

using Strings = std::vector<std::string>;

// A brace or quote error text ends with the byte that follows the closing brace or quote; an
// unmatched one ends with that brace or quote itself.
const std::string kAfterBrace = "list element in braces followed by non-whitespace:";
const std::string kAfterQuote = "list element in quotes followed by non-whitespace:";
const std::string kOpenQuote = "unmatched open quote in argv: ";
const std::string kOpenBrace = "unmatched open brace in argv: ";

struct SplitCase {
    const char* name;
    std::string input;
    int64_t code;
    Strings elements;   // on success
    std::string debug;  // the one debugger text on failure
};

// Codes are 2001 for text after a closing brace, 2002 after a closing quote, 2003 for an unmatched
// quote and 2004 for an unmatched brace. Only blank, tab, newline, vertical tab, form feed and
// carriage return are white space; a vertical tab that directly ends a word stays part of it.
const std::vector<SplitCase>& SplitCases()
{
    // Outside braces, \x reads every hex digit after it and keeps the low 8 bits, so \x123 gives
    // 0x23. An octal escape reads up to three digits, 8 and 9 included, so \189 is 1*64 + 8*8 + 9
    // = 0x89 and \777 = 511 keeps 0xFF. A backslash-newline and the blanks after it become one
    // blank. Inside braces nothing is decoded.
    static const std::vector<SplitCase> cases = {
        {"empty", "", 0, {}, ""},
        {"white space only", " \t\n\v\f\r ", 0, {}, ""},
        {"empty braces", "{}", 0, {""}, ""},
        {"empty quotes", "\"\"", 0, {""}, ""},
        {"braced second", "a {b c}", 0, {"a", "b c"}, ""},
        {"nested braces", "{a {b c}}", 0, {"a {b c}"}, ""},
        {"space around", "  a\tb\n", 0, {"a", "b"}, ""},
        {"vertical tab inside a word", "a\vb", 0, {"a\vb"}, ""},
        {"vertical tab around a word", "\va \v", 0, {"a"}, ""},
        {"vertical tab ending a word belongs to it", "a\v", 0, {"a\v"}, ""},
        {"0x85 and 0xA0 inside a word", "a\x85" "b\xA0" "c", 0, {"a\x85" "b\xA0" "c"}, ""},
        {"0x85 and 0xA0 are ordinary around a word", "\xA0" "a\x85 \x85", 0,
         {"\xA0" "a\x85", "\x85"}, ""},
        {"utf-8 ending in 0xA0", "a \xE4\xBD\xA0", 0, {"a", "\xE4\xBD\xA0"}, ""},
        {"braces in a word", "a{b}c", 0, {"a{b}c"}, ""},
        {"quote in a word", "a\"b", 0, {"a\"b"}, ""},
        {"text after close brace", "{a}b", 2001, {}, kAfterBrace + "b"},
        {"0xA0 after close brace", "{a}\xA0" "b", 2001, {}, kAfterBrace + "\xA0"},
        {"0x85 after close brace", "{a}\x85", 2001, {}, kAfterBrace + "\x85"},
        {"vertical tab after close brace", "{a}\vb", 0, {"a", "b"}, ""},
        {"brace after close brace", "{a}}", 2001, {}, kAfterBrace + "}"},
        {"text after close quote", "\"a\"b", 2002, {}, kAfterQuote + "b"},
        {"0xA0 after close quote", "\"a\"\xA0", 2002, {}, kAfterQuote + "\xA0"},
        {"open brace", "{abc", 2004, {}, kOpenBrace + "{"},
        {"open brace later", "x {a {b}", 2004, {}, kOpenBrace + "{"},
        {"open quote", "\"abc", 2003, {}, kOpenQuote + "\""},
        {"open quote with brace", "ok \"{abc", 2003, {}, kOpenQuote + "\""},
        {"quoted", "\"a b\"  c", 0, {"a b", "c"}, ""},
        {"quoted braces are ordinary", "\"{a\" \"}\"", 0, {"{a", "}"}, ""},
        {"quoted escapes", "\"a\\\"b\\tc\"", 0, {"a\"b\tc"}, ""},
        {"hex escape", "a\\x41", 0, {"aA"}, ""},
        {"octal escape", "\\101", 0, {"A"}, ""},
        {"x without digits", "\\xg", 0, {"xg"}, ""},
        {"x at the end", "\\x", 0, {"x"}, ""},
        {"hex keeps low 8 bits", "\\x123", 0, {"\x23"}, ""},
        {"octal keeps low 8 bits", "\\777", 0, {"\xFF"}, ""},
        {"octal accepts 8 and 9", "\\189", 0, {"\x89"}, ""},
        {"octal reads at most three digits", "\\1011", 0, {"A1"}, ""},
        {"u is no escape", "\\u0041", 0, {"u0041"}, ""},
        {"escaped blank", "a\\ b", 0, {"a b"}, ""},
        {"backslash at the end", "a\\", 0, {"a\\"}, ""},
        {"letter escapes", "\\a\\b\\f\\n\\r\\t\\v\\q", 0, {"\a\b\f\n\r\t\vq"}, ""},
        {"backslash newline", "a\\\n \t b c", 0, {"a b", "c"}, ""},
        {"escaped brace in a word", "\\{ab", 0, {"{ab"}, ""},
        {"braces stay raw", "{a\\tb \\x41}", 0, {"a\\tb \\x41"}, ""},
        {"escaped close brace in braces", "{a\\}b}", 0, {"a\\}b"}, ""},
        {"escaped open brace in braces", "{a\\{b}", 0, {"a\\{b"}, ""},
        {"backslash newline in braces", "{a\\\nb}", 0, {"a\\\nb"}, ""},
    };
    return cases;
}

TEST(ListSplit, TableOfCodesElementsAndDebuggerText)
{
    for (const SplitCase& c : SplitCases()) {
        SCOPED_TRACE(c.name);
        DebugCapture debug;
        // count and elements start at values no successful call would leave, so a failed split
        // that wrote either output is caught.
        int64_t count = -7;
        // The sentinel is only a distinct address to compare against and is never dereferenced.
        char** sentinel = reinterpret_cast<char**>(&count);
        char** elements = sentinel;
        const int64_t code = common_listSplit(c.input.c_str(), &count, &elements);
        EXPECT_EQ(code, c.code);
        const std::vector<std::string> texts = debug.Take();
        if (c.code != 0) {
            // Nothing is stored on a failure.
            EXPECT_EQ(count, -7);
            EXPECT_EQ(elements, sentinel);
            EXPECT_EQ(texts, Strings{c.debug});
            continue;
        }
        EXPECT_TRUE(texts.empty());
        ASSERT_NE(elements, sentinel);
        ASSERT_NE(elements, nullptr);
        // Only a successful split hands over a block, which ElementArray then frees.
        const ElementArray owned(elements);
        Strings actual;
        for (int64_t i = 0; i < count; ++i)
            actual.emplace_back(elements[i]);
        EXPECT_EQ(actual, c.elements);
    }
}

// Pointers first; each text right behind the previous one's reserved slot.
TEST(ListSplit, ElementArrayLayout)
{
    int64_t count = 0;
    char** elements = nullptr;
    ASSERT_EQ(common_listSplit("ab {} {c d}", &count, &elements), 0);
    const ElementArray owned(elements);
    ASSERT_EQ(count, 3);
    // "ab" with its zero takes three bytes and "" takes one, so "c d" starts at first + 4; the
    // byte after its own zero is tail and must be zero too.
    char* first = reinterpret_cast<char*>(elements + 3);
    EXPECT_EQ(elements[0], first);
    EXPECT_EQ(elements[1], first + 3);
    EXPECT_EQ(elements[2], first + 4);
    EXPECT_STREQ(elements[2], "c d");
    EXPECT_EQ(elements[2][4], '\0');
    for (int64_t i = 0; i < count; ++i)
        EXPECT_EQ(common_listSplitDataGetRow(i, elements), elements[i]);
}

TEST(ListSplit, EmptyTextGivesAnArrayOfFourZeroBytes)
{
    int64_t count = -1;
    char** elements = nullptr;
    // White space alone gives a count of zero, yet still a block, whose first four bytes are zero.
    ASSERT_EQ(common_listSplit(" ", &count, &elements), 0);
    const ElementArray owned(elements);
    EXPECT_EQ(count, 0);
    ASSERT_NE(elements, nullptr);
    const auto* bytes = reinterpret_cast<const unsigned char*>(elements);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(bytes[i], 0);
}

// A decoded zero byte ends the element's text, but its slot keeps the whole
// decoded length, and the next element starts at its own place.
TEST(ListSplit, DecodedZeroByteCutsTheTextNotTheSlot)
{
    int64_t count = 0;
    char** elements = nullptr;
    // a\0b decodes to three bytes, so the first slot is four bytes long and cd starts at
    // elements[0] + 4, while the text itself ends after the a.
    ASSERT_EQ(common_listSplit("a\\0b cd", &count, &elements), 0);
    const ElementArray owned(elements);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(elements[0], "a");
    EXPECT_EQ(elements[0][1], '\0');
    EXPECT_EQ(elements[0][2], '\0');  // the b after the zero byte is not copied
    EXPECT_EQ(elements[1], elements[0] + 4);
    EXPECT_STREQ(elements[1], "cd");
}

TEST(ListSplit, NullTextStoresZeroAndNull)
{
    int64_t count = 5;
    char* dummy = nullptr;
    char** elements = &dummy;
    // A null text stores zero and a null array; with both outputs null the call just returns 0.
    EXPECT_EQ(common_listSplit(nullptr, &count, &elements), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(elements, nullptr);
    EXPECT_EQ(common_listSplit(nullptr, nullptr, nullptr), 0);
}

TEST(ListSplit, OutputsMayBeNull)
{
    int64_t count = 0;
    // Without an array pointer only the count is stored; without a count pointer the array is
    // still made and must be freed.
    EXPECT_EQ(common_listSplit("a b", &count, nullptr), 0);
    EXPECT_EQ(count, 2);
    char** elements = nullptr;
    EXPECT_EQ(common_listSplit("a b", nullptr, &elements), 0);
    const ElementArray owned(elements);
    EXPECT_STREQ(elements[1], "b");
}

}  // namespace
