/*
 * Tests the list builders. common_listJoin quotes each text and joins them with blanks.
 * common_listAppend adds quoted texts to an existing list, deciding from the list's last bytes
 * whether a separating blank is needed. common_listCombine adds an already formed tail unquoted.
 * MeasureQuoted is checked on its own through the flags it reports for one element. Take frees
 * each returned Common block and turns a null result into "<null>", so that it shows in a failed
 * comparison.
 */
#include "common/CommonExports.h"
#include "common/ListAppend.h"
#include "common/ListQuoting.h"
#include "common/QuotedMeasure.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct CommonFree {
    void operator()(char* block) const { common_free(block); }
};

std::string Take(char* block)
{
    const std::unique_ptr<char, CommonFree> owned(block);
    return owned ? std::string(owned.get()) : std::string("<null>");
}

std::string Join(const std::vector<const char*>& texts)
{
    return Take(common_listJoin(static_cast<int64_t>(texts.size()), texts.data()));
}

TEST(ListJoin, QuotesEachElementAsNeeded)
{
    struct Case {
        std::vector<const char*> texts;
        std::string list;
    };
    const std::vector<Case> cases = {
        {{"a b", "", "c"}, "{a b} {} c"},
        {{"a", "b c"}, "a {b c}"},
        {{"{ab"}, "\\{ab"},
        {{"a]b"}, "a\\]b"},
        {{"$x"}, "{$x}"},
        {{"a\\"}, "a\\\\"},
        {{"a;b", "[x"}, "{a;b} {[x}"},
        {{"{a} b"}, "{{a} b}"},
        {{"a}"}, "a\\}"},
        {{"}{"}, "\\}\\{"},
        {{"\"q"}, "{\"q}"},
        {{"a\\\nb"}, "a\\\\\\nb"},
        {{"a b{"}, "a\\ b\\{"},
        {{"\t\n\v\f\r"}, "{\t\n\v\f\r}"},
        {{"x\\y"}, "{x\\y}"},
        {{"\xE4\xBD\xA0", "\xA0x\x85"}, "\xE4\xBD\xA0 \xA0x\x85"},
        {{"plain"}, "plain"},
        {{}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Join(c.texts), c.list) << c.list;
}

TEST(ListJoin, CountOfZeroOrLessGivesTheEmptyText)
{
    const char* texts[] = {"a"};
    // A count of zero or less, or a null array, gives the empty text rather than null.
    EXPECT_EQ(Take(common_listJoin(0, texts)), "");
    EXPECT_EQ(Take(common_listJoin(-5, texts)), "");
    EXPECT_EQ(Take(common_listJoin(3, nullptr)), "");
}

TEST(ListJoin, NullElementIsTheEmptyText)
{
    EXPECT_EQ(Join({nullptr, "a", nullptr}), "{} a {}");
}

TEST(ListQuoting, MeasuredFlags)
{
    struct Case {
        const char* element;
        int flags;
    };
    // The two flags together mark an element that braces cannot hold, such as one ending in a
    // backslash or with an unmatched brace.
    const int kBackslash = common::ELEM_DONT_USE_BRACES | common::ELEM_BRACES_UNMATCHED;
    const std::vector<Case> cases = {
        {"", common::ELEM_USE_BRACES},
        {"abc", 0},
        {"a b", common::ELEM_USE_BRACES},
        {"{a}", common::ELEM_USE_BRACES},
        {"\"a", common::ELEM_USE_BRACES},
        {"a\\b", common::ELEM_USE_BRACES},
        {"a\\", kBackslash},
        {"a\\\nb", kBackslash | common::ELEM_USE_BRACES},
        {"{a", kBackslash},
        {"a}", kBackslash},
        {"a\\}", common::ELEM_USE_BRACES},
        {"]", 0},
        {"\xA0", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(common::MeasureQuoted(c.element).flags, c.flags) << c.element;
}

TEST(ListAppend, NeedSpaceAndQuoting)
{
    struct Case {
        const char* list;
        std::vector<const char*> texts;
        std::string result;
    };
    // A list ending in an unescaped blank or tab, or in an open brace at its start or after white
    // space, takes the text directly. An escaped blank, a word byte, a brace after a word byte or
    // 0x85 gets a blank first. Null texts are skipped here, where join writes them as {}.
    const std::vector<Case> cases = {
        {"a ", {"c"}, "a c"},
        {"a\\ ", {"c"}, "a\\  c"},
        {"{{", {"c"}, "{{c"},
        {"a {", {"c"}, "a {c"},
        {"a{", {"c"}, "a{ c"},
        {"", {"a b"}, "{a b}"},
        {"a", {"", "b"}, "a {} b"},
        {"a\t", {"c"}, "a\tc"},
        {" ", {"c"}, " c"},
        // The last byte of this UTF-8 character is 0xA0: still a character.
        {"a \xE4\xBD\xA0", {"b"}, "a \xE4\xBD\xA0 b"},
        {"a\x85", {"b"}, "a\x85 b"},
        {"a", {nullptr, "x", nullptr}, "a x"},
        {"a", {}, "a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Take(common_listAppend(c.list, c.texts.data(),
                                         static_cast<int64_t>(c.texts.size()))),
                  c.result)
            << c.list;
    }
}

TEST(ListAppend, NullListOrArray)
{
    const char* texts[] = {"x y"};
    EXPECT_EQ(Take(common_listAppend(nullptr, texts, 1)), "{x y}");
    // A null array appends nothing, whatever the count.
    EXPECT_EQ(Take(common_listAppend("a", nullptr, 4)), "a");
}

TEST(ListCombine, AppendsTheTailUnquoted)
{
    struct Case {
        const char* list;
        const char* tail;
        std::string result;
    };
    // The tail is copied as it stands, braces and all; only the blank between list and tail is
    // decided, and a null on either side counts as the empty text.
    const std::vector<Case> cases = {
        {"a", "b {c d}", "a b {c d}"},
        {"a ", "b", "a b"},
        {"", "{x}", "{x}"},
        {"a", "", "a"},
        {"a", nullptr, "a"},
        {nullptr, "x", "x"},
        {nullptr, nullptr, ""},
        {"a \xE4\xBD\xA0", "b", "a \xE4\xBD\xA0 b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Take(common_listCombine(c.list, c.tail)), c.result);
}

}  // namespace
