/*
 * Checks that SortSxFyList orders library groups by the stream and function numbers their texts
 * name, gives each group the canonical text for those numbers, merges groups whose texts name the
 * same numbers, and keeps groups that have no messages. Each test builds an input library and the
 * expected one, then compares the two through DescribeLibrary, so a failure shows both libraries
 * as text.
 */
#include <gtest/gtest.h>

#include "LibraryText.h"
#include "morvane/library/SortSxFyList.h"

TEST(SortSxFyList, OrdersByNumberNotByText)
{
    // The keys are chosen so that text order and number order differ: as text "S10F1" sorts before
    // "S2F1", but by number it comes after it; negative numbers sort first and the largest int
    // stream sorts last.
    const std::list<SxFy_DATA> library = {
        {"S10F1", {Message("S10F1", "ten")}},
        {"S2F1", {Message("S2F1", "two")}},
        {"S1F3", {Message("S1F3", "three")}},
        {"S-1F5", {Message("S-1F5", "negative")}},
        {"S1F-2", {Message("S1F-2", "negative function")}},
        {"S2147483647F0", {Message("S2147483647F0", "largest")}},
    };
    // Groups are ordered by stream first, then by function: within stream 1, F-2 comes before F3.
    const std::list<SxFy_DATA> expected = {
        {"S-1F5", {Message("S-1F5", "negative")}},
        {"S1F-2", {Message("S1F-2", "negative function")}},
        {"S1F3", {Message("S1F3", "three")}},
        {"S2F1", {Message("S2F1", "two")}},
        {"S10F1", {Message("S10F1", "ten")}},
        {"S2147483647F0", {Message("S2147483647F0", "largest")}},
    };
    EXPECT_EQ(DescribeLibrary(SortSxFyList(library)), DescribeLibrary(expected));
}

TEST(SortSxFyList, GivesCanonicalTextsAndKeepsTheMessagesOwn)
{
    // "junk" has no numbers, so it reads as S0F0; the empty text reads as S0F0 too.
    const std::list<SxFy_DATA> library = {
        {"S01F01", {Message("S01F01", "a"), Message("S1F1", "b")}},
        {"junk", {Message("junk", "no numbers")}},
        {"", {}},
    };
    // The empty group merges into the junk group under S0F0 and adds no messages; each message
    // keeps its own sxfy text ("S01F01", "junk"), and only the group key becomes canonical.
    const std::list<SxFy_DATA> expected = {
        {"S0F0", {Message("junk", "no numbers")}},
        {"S1F1", {Message("S01F01", "a"), Message("S1F1", "b")}},
    };
    EXPECT_EQ(DescribeLibrary(SortSxFyList(library)), DescribeLibrary(expected));
}

// Texts that name the same numbers become one group: the first keeps its
// messages, the later ones add theirs unless the name is already there.
TEST(SortSxFyList, MergesGroupsOfEqualNumbersUnderTheNameRule)
{
    const std::list<SxFy_DATA> library = {
        {"S1F1", {Message("S1F1", "a", "reply", "auto", "<A 'first'>"), Message("S1F1", "b")}},
        {"S2F2", {Message("S2F2", "x")}},
        {"S01F01", {Message("S01F01", "a", "no", "no", "<A 'second'>"), Message("S01F01", "c")}},
        {"X", {Message("X", "zero")}},
        {"Y", {Message("Y", "zero"), Message("Y", "other")}},
    };
    // Example: "S01F01" names S1F1, so its "a" is dropped although its flags and body differ, and
    // only "c" is added; likewise "Y" joins "X" under S0F0, and only "other" is added.
    const std::list<SxFy_DATA> expected = {
        {"S0F0", {Message("X", "zero"), Message("Y", "other")}},
        {"S1F1",
         {Message("S1F1", "a", "reply", "auto", "<A 'first'>"), Message("S1F1", "b"),
          Message("S01F01", "c")}},
        {"S2F2", {Message("S2F2", "x")}},
    };
    EXPECT_EQ(DescribeLibrary(SortSxFyList(library)), DescribeLibrary(expected));
}

TEST(SortSxFyList, KeepsEmptyGroupsAndTheEmptyLibrary)
{
    // An empty library sorts to an empty one.
    EXPECT_TRUE(SortSxFyList({}).empty());
    const std::list<SxFy_DATA> library = {{"S5F1", {}}, {"S1F1", {}}};
    // Groups without messages are sorted like the others and never dropped.
    const std::list<SxFy_DATA> expected = {{"S1F1", {}}, {"S5F1", {}}};
    EXPECT_EQ(DescribeLibrary(SortSxFyList(library)), DescribeLibrary(expected));
}
