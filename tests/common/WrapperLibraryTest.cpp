// The wrapper layer as the other deliverables build it: list text run in
// place, blocks, hex text and SML text from libCommon.so, whose blocks are
// freed here.

#include "common/CommonExports.h"
#include "common/wrapper/CommonWrapper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(WrapperThroughLibrary, SplitJoinAndAppendReachCommon)
{
    std::vector<std::string> elements{"stale"};
    EXPECT_EQ(ListSplit("a {b c} \xE4\xBD\xA0", elements), 0);
    EXPECT_EQ(elements, (std::vector<std::string>{"a", "b c", "\xE4\xBD\xA0"}));
    EXPECT_EQ(ListJoin(elements), "a {b c} \xE4\xBD\xA0");
    EXPECT_EQ(ListSplit("{a", elements), 2004);
    EXPECT_TRUE(elements.empty());

    std::string list = "a \xE4\xBD\xA0";
    ListAppendPtrs(list, "b");
    EXPECT_EQ(list, "a \xE4\xBD\xA0 b");
    EXPECT_EQ(ListElement("x {y z}", 1, 1, -1), "z");
}

TEST(WrapperThroughLibrary, BlocksFromTheLibraryAreFreedHere)
{
    char* block = CommonMallocString("abc");
    EXPECT_STREQ(block, "abc");
    common_free(block);

    char* display = nullptr;
    EXPECT_EQ(common_switchSemiSML("U4 5", &display), 0);
    ASSERT_NE(display, nullptr);
    EXPECT_STREQ(display, "<U4[1] 5 >");
    common_free(display);

    EXPECT_EQ(BinaryToHexString("\x01\xAB", 2), "0x01 0xAB ");
    EXPECT_EQ(Int64ToString(-42), "-42");
}

TEST(WrapperThroughLibrary, OutOfMemoryCrossesTheLibraryAsBadAlloc)
{
    EXPECT_THROW(CommonMallocCopy(-1, nullptr), std::bad_alloc);
}

}  // namespace
