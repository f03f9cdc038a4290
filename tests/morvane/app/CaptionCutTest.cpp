#include <gtest/gtest.h>

#include <string>

#include "morvane/app/CaptionCut.h"

TEST(CaptionCut, ACaptionThatFitsStaysWhole)
{
    EXPECT_EQ(CutCaption("U4  1 2 3", 9, 3), "U4  1 2 3");
    EXPECT_EQ(CutCaption("U4  1 2 3", 100, 3), "U4  1 2 3");
    EXPECT_EQ(CutCaption("", 0, 0), "");
}

// A cut caption shows whole values only and ends with the mark and the
// number of values.
TEST(CaptionCut, ACutCaptionEndsWithTheMarkAndTheCount)
{
    struct Case
    {
        std::string caption;
        size_t room;
        size_t count;
        std::string shown;
    };
    const Case cases[] = {
        {"U4  10 20 30", 9, 3, "U4  10 20 …（共 3 个值）"},   // room ends in a value
        {"U4  10 20 30", 10, 3, "U4  10 20 …（共 3 个值）"},  // room ends at a blank
        {"U4  10 20 30", 8, 3, "U4  10 …（共 3 个值）"},
        {"U4  10 20 30", 4, 3, "U4 …（共 3 个值）"},
        {"U4  10 20 30", 2, 3, "U4 …（共 3 个值）"},
        {"\"abcdefgh\"", 4, 0, "\"abc …"},  // no blank: cut at room
        {"U4  10 20 30", 0, 3, " …（共 3 个值）"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CutCaption(c.caption, c.room, c.count), c.shown) << c.caption << " " << c.room;
    EXPECT_EQ(CutCaptionEnd(100000), "…（共 100000 个值）");
    EXPECT_EQ(CutCaptionEnd(0), "…");
}
