/*
 * Checks the C++ wrapper over the common list-text code, through its outputs. Lists are split into
 * vectors and joined from containers, pointer arrays or argument lists into text where any element
 * needing it is put in braces. Lists are appended to, unwrapped and indexed into nested elements,
 * and one number is formatted. Other cases check that an output is cleared or kept when input is
 * malformed, and that the error code is passed up. Each list text ends at its first zero byte.
 * `DebugCapture` collects the error messages so they can be compared.
 */
#include "DebugCapture.h"

#include "common/wrapper/CommonWrapper.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <list>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

TEST(Int64ToString, DecimalWithSignAndNoPadding)
{
    struct Case {
        int64_t value;
        const char* text;
    };
    const std::vector<Case> cases = {
        {0, "0"},
        {-1, "-1"},
        {7, "7"},
        {1000000, "1000000"},
        {std::numeric_limits<int64_t>::max(), "9223372036854775807"},
        {std::numeric_limits<int64_t>::min(), "-9223372036854775808"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Int64ToString(c.value), c.text);
}

TEST(WrapperListSplit, ClearsTheVectorAndPassesTheCodeUp)
{
    DebugCapture debug;
    Strings elements{"old"};
    EXPECT_EQ(ListSplit(std::string(), elements), 0);
    EXPECT_TRUE(elements.empty());

    elements = {"old"};
    // Malformed text still empties the vector, so no stale "old" element is left behind.
    EXPECT_EQ(ListSplit("{a", elements), 2004);
    EXPECT_TRUE(elements.empty());
    EXPECT_EQ(debug.Take(), Strings{"unmatched open brace in argv: {"});

    elements = {"old"};
    // A null pointer reads as an empty list.
    EXPECT_EQ(ListSplit(static_cast<const char*>(nullptr), elements), 0);
    EXPECT_TRUE(elements.empty());

    EXPECT_EQ(ListSplit(std::string("a {b c}"), elements), 0);
    EXPECT_EQ(elements, (Strings{"a", "b c"}));
}

TEST(WrapperListJoin, VectorListAndPointers)
{
    EXPECT_EQ(ListJoin(Strings{}), "");
    EXPECT_EQ(ListJoin(Strings{"a", "b c"}), "a {b c}");
    EXPECT_EQ(ListJoin(std::list<std::string>{"a", "b c", ""}), "a {b c} {}");
    const char* pointers[] = {"x", "y z"};
    EXPECT_EQ(ListJoin(2, pointers), "x {y z}");
    EXPECT_EQ(ListJoin(0, pointers), "");
}

TEST(WrapperListJoin, JoinNTakesTheFirstAndThenUpToN)
{
    struct Case {
        int n;
        std::string list;
    };
    // The first argument is always joined. After that, up to n arguments in all: n of 1 or less
    // gives "1", and any n past six stops at the six given.
    const std::vector<Case> cases = {
        {-2, "1"}, {0, "1"}, {1, "1"}, {2, "1 {2 2}"}, {4, "1 {2 2} 3 {}"},
        {6, "1 {2 2} 3 {} 5 6"}, {9, "1 {2 2} 3 {} 5 6"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListJoinN(c.n, "1", "2 2", "3", "", "5", "6"), c.list) << c.n;
}

TEST(WrapperListJoin, JoinPtrsSkipsNullsButKeepsLaterOnes)
{
    EXPECT_EQ(ListJoinPtrs("x y"), "{x y}");
    // Null pointers are dropped wherever they occur, so three of the six arguments are kept.
    EXPECT_EQ(ListJoinPtrs("a", nullptr, "b", nullptr, nullptr, "c"), "a b c");
    EXPECT_EQ(ListJoinPtrs("a", ""), "a {}");
}

TEST(WrapperListAppend, AppendPtrsAndAppendN)
{
    std::string list;
    ListAppendPtrs(list, "a b");
    EXPECT_EQ(list, "{a b}");
    ListAppendPtrs(list, nullptr, "c", nullptr, "d");
    EXPECT_EQ(list, "{a b} c d");

    std::string numbered = "x";
    ListAppendN(numbered, 2, "1", "2", "3");
    EXPECT_EQ(numbered, "x 1 2");
    // With a count of 0 the first argument is still appended, and an empty one is written as {}.
    ListAppendN(numbered, 0, "", "skipped");
    EXPECT_EQ(numbered, "x 1 2 {}");
}

TEST(WrapperListUnwrap, OneElementUnwrapsOthersStay)
{
    struct Case {
        std::string text;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"{a b}", "a b"}, {"a b", "a b"}, {"", ""}, {"single", "single"}, {"{}", ""},
    };
    for (const Case& c : cases) {
        // Preset so each case shows that the output is overwritten on success.
        std::string out = "before";
        EXPECT_EQ(ListUnwrap(c.text, out), 0);
        EXPECT_EQ(out, c.out) << c.text;
    }
    DebugCapture debug;
    std::string out = "kept";
    EXPECT_EQ(ListUnwrap("\"a", out), 2003);
    // On an error the output keeps its earlier value.
    EXPECT_EQ(out, "kept");
}

TEST(WrapperListElement, PastTheEndIsEmpty)
{
    // Following the index arguments: 1 then 1 then 0 of "a {b {c d}}" walks into the nested lists
    // and gives "c".
    EXPECT_EQ(ListElement("a b c", 1, -1, -1), "b");
    EXPECT_EQ(ListElement("a b c", 5, -1, -1), "");
    EXPECT_EQ(ListElement("a {b {c d}}", 1, 1, 0), "c");
}

// The wrapper runs the list text in place now; a text still ends at its
// first zero byte, as when it went to Common as a C string.
TEST(WrapperList, TextsEndAtTheirFirstZeroByte)
{
    // Seven bytes with a zero byte at index 3. Every call below reads only "a b".
    const std::string withZero("a b\0c d", 7);
    Strings elements;
    EXPECT_EQ(ListSplit(withZero, elements), 0);
    EXPECT_EQ(elements, (Strings{"a", "b"}));
    EXPECT_EQ(ListJoin(Strings{withZero, "x"}), "{a b} x");
    EXPECT_EQ(ListJoin(std::list<std::string>{withZero, "x"}), "{a b} x");
    std::string list = withZero;
    ListAppendPtrs(list, "e f");
    EXPECT_EQ(list, "a b {e f}");
    EXPECT_EQ(ListElement(withZero, 1, -1, -1), "b");
    std::string unwrapped;
    EXPECT_EQ(ListUnwrap(std::string("{p q}\0r", 7), unwrapped), 0);
    EXPECT_EQ(unwrapped, "p q");
}

}  // namespace
