/*
 * Tests common_listElement, which takes element i of a list, then element j of that, then element
 * k of that. A negative j or k stops the descent at the level above. Lookup copies the returned
 * Common block into a string and frees it, giving nullopt for a null result. That way an
 * out-of-range i or a split error can be told apart from an empty element.
 */
#include "DebugCapture.h"

#include "common/CommonExports.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

struct CommonFree {
    void operator()(char* block) const { common_free(block); }
};

std::optional<std::string> Lookup(const char* list, int64_t i, int64_t j, int64_t k)
{
    const std::unique_ptr<char, CommonFree> owned(common_listElement(list, i, j, k));
    if (!owned)
        return std::nullopt;
    return std::string(owned.get());
}

TEST(ListElement, IndexesAtThreeLevels)
{
    struct Case {
        const char* list;
        int64_t i, j, k;
        std::optional<std::string> element;
    };
    // Only an i that is negative or out of range gives null; a j or k past the end gives the empty
    // text.
    const std::vector<Case> cases = {
        {"a b c", 1, -1, -1, "b"},
        {"a b c", 1, 3, -1, ""},
        {"a b c", 3, -1, -1, std::nullopt},
        {"a b c", -1, 0, 0, std::nullopt},
        {"a b c", 1, 0, -1, "b"},
        {"a b c", 1, 0, 0, "b"},
        {"a b c", 1, 0, 1, ""},
        {"{x {y z}} w", 0, -1, -1, "x {y z}"},
        {"{x {y z}} w", 0, 1, -1, "y z"},
        {"{x {y z}} w", 0, 1, 1, "z"},
        {"{x {y z}} w", 0, 1, 2, ""},
        {"{x {y z}} w", 0, 1, -4, "y z"},
        {"{x {y z}} w", 0, -1, 1, "x {y z}"},
        {"", 0, -1, -1, std::nullopt},
        {"a\\0b c", 0, -1, -1, "a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Lookup(c.list, c.i, c.j, c.k), c.element)
            << c.list << " " << c.i << " " << c.j << " " << c.k;
    }
}

TEST(ListElement, SplitErrorsGiveNullAndWriteTheirText)
{
    // DebugCapture takes the split's error text off the debugger output, so it can be compared
    // instead of printed.
    DebugCapture debug;
    EXPECT_EQ(Lookup("{a", 0, -1, -1), std::nullopt);
    EXPECT_EQ(debug.Take(), std::vector<std::string>{"unmatched open brace in argv: {"});
    // The first element, '"a', is malformed as a list of its own.
    EXPECT_EQ(Lookup("{\"a} b", 0, 0, -1), std::nullopt);
    EXPECT_EQ(debug.Take(), std::vector<std::string>{"unmatched open quote in argv: \""});
    // With j negative, the malformed first element is returned as it stands and never split, so no
    // error text is written.
    EXPECT_EQ(Lookup("{\"a} b", 0, -1, -1), "\"a");
    EXPECT_TRUE(debug.Take().empty());
}

TEST(ListElement, NullListGivesNull)
{
    EXPECT_EQ(common_listElement(nullptr, 0, -1, -1), nullptr);
}

}  // namespace
