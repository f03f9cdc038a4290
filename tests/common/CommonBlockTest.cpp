/*
 * Tests the Common allocation exports and their wrappers. common_malloc gives zero-filled blocks
 * four bytes longer than asked, and throws std::bad_alloc for sizes it cannot meet.
 * common_mallocAndContinue packs a pointer array followed by its texts into one block.
 * CommonMallocCopy and CommonMallocString copy bytes into a zero-terminated block. Each block goes
 * into a Block, a unique_ptr whose deleter hands it back to common_free, so each test frees
 * through the heap that made it. AllZero checks the zero tail that each block must carry.
 */
#include "common/CommonExports.h"
#include "common/MallocAndContinue.h"
#include "common/wrapper/CommonWrapper.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

// Under AddressSanitizer a refused allocation must fail, not abort, so the
// out-of-memory paths can be tested there too.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}

namespace {

struct CommonFree {
    void operator()(void* block) const { common_free(block); }
};
using Block = std::unique_ptr<void, CommonFree>;

// Bytes are compared as unsigned char, so a byte such as 0x80 counts as nonzero; an empty range
// gives true.
bool AllZero(const void* block, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(block);
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] != 0)
            return false;
    }
    return true;
}

TEST(CommonMalloc, GivesZeroFilledBlocksFourBytesLonger)
{
    // Size 0 still yields a block: its four tail bytes are all it holds, and they must be zero.
    for (const int64_t size : {0, 1, 5, 4096}) {
        const Block block(common_malloc(size));
        ASSERT_NE(block.get(), nullptr) << size;
        EXPECT_TRUE(AllZero(block.get(), static_cast<std::size_t>(size) + 4)) << size;
    }
}

TEST(CommonMalloc, RefusesSizesThatCannotBeMetWithBadAlloc)
{
    // -1 and the minimum are negative, and max and max - 3 overflow once the four tail bytes are
    // added (max - 3 + 4 is max + 1), so each must be refused rather than wrapped.
    const int64_t max = std::numeric_limits<int64_t>::max();
    for (const int64_t size : {int64_t{-1}, std::numeric_limits<int64_t>::min(), max, max - 3})
        EXPECT_THROW(common_malloc(size), std::bad_alloc) << size;
}

// A size above 32 bits is a size of its own, never its low 32 bits: a 2^32 + 5
// block reaches to its last byte (or cannot be had at all).
TEST(CommonMalloc, KeepsSizesAbove32Bits)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a 4 GiB block is too much for the address sanitizer's shadow";
#else
    // Index size + 3 is the last tail byte; a block that kept only the low 32 bits would be 5 + 4
    // bytes long, far short of it.
    const int64_t size = (int64_t{1} << 32) + 5;
    try {
        const Block block(common_malloc(size));
        auto* bytes = static_cast<unsigned char*>(block.get());
        EXPECT_EQ(bytes[size + 3], 0);
        // Writing and reading back the last byte shows the block really reaches that far, not just
        // that the byte happened to read as zero.
        bytes[size + 3] = 1;
        EXPECT_EQ(bytes[size + 3], 1);
    } catch (const std::bad_alloc&) {
        SUCCEED() << "the machine could not give 4 GiB; refusing is the right answer";
    }
#endif
}

TEST(CommonFree, IgnoresNull)
{
    common_free(nullptr);
}

TEST(MallocAndContinue, ZeroTextsGiveAnEmptyBlock)
{
    // A count of zero gives a block of nothing but zero bytes; for a negative count the test only
    // requires that some block comes back.
    const Block block(common_mallocAndContinue(0, nullptr));
    ASSERT_NE(block.get(), nullptr);
    EXPECT_TRUE(AllZero(block.get(), 4));
    const Block negative(common_mallocAndContinue(-3, nullptr));
    ASSERT_NE(negative.get(), nullptr);
}

TEST(MallocAndContinue, PacksTextsBehindTheirPointers)
{
    const char* texts[] = {"ab", ""};
    // The pointer slots and the texts share one block, so freeing the array through Block frees
    // the texts too.
    char** array = common_mallocAndContinue(2, texts);
    const Block block(array);
    // The texts start right after the two pointer slots; "ab" with its zero takes three bytes, so
    // the empty text starts at first + 3.
    const char* first = reinterpret_cast<const char*>(array + 2);
    EXPECT_EQ(array[0], first);
    EXPECT_EQ(array[1], first + 3);
    EXPECT_STREQ(array[0], "ab");
    EXPECT_STREQ(array[1], "");
}

// Only the low 32 bits of the count say how many texts there are: a count of
// 2^32 + 2 over two texts must not read past them.
TEST(MallocAndContinue, TakesTheLow32BitsOfTheCount)
{
    const char* texts[] = {"ab", "c"};
    // 2^32 + 2 has low bits 2, so both texts are read; 2^32 has low bits 0, and 0xFFFFFFFF reads
    // as -1, which gives no texts like any count below one; the minimum + 2 has low bits 2.
    const struct {
        int64_t count;
        std::vector<std::string> expected;
    } cases[] = {
        {(int64_t{1} << 32) + 2, {"ab", "c"}},
        {(int64_t{1} << 32) + 1, {"ab"}},
        {int64_t{1} << 32, {}},
        {int64_t{0xFFFFFFFF}, {}},  // low 32 bits are -1
        {std::numeric_limits<int64_t>::min() + 2, {"ab", "c"}},
    };
    for (const auto& c : cases) {
        char** array = common_mallocAndContinue(c.count, texts);
        const Block block(array);
        // With n texts the first text follows n pointer slots; offset steps over each text and its
        // zero byte, and four zero bytes must follow the last one.
        const char* first = reinterpret_cast<const char*>(array + c.expected.size());
        std::size_t offset = 0;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(array[i], first + offset) << c.count << " slot " << i;
            EXPECT_EQ(array[i], c.expected[i]) << c.count << " slot " << i;
            offset += c.expected[i].size() + 1;
        }
        EXPECT_TRUE(AllZero(first + offset, 4)) << c.count;
    }
}

TEST(MallocAndContinue, TheWrapperWidensTheCountAndNullTextsAreEmpty)
{
    const char* texts[] = {"x", nullptr, "yz"};
    // A null text is stored as an empty one, so "yz" starts one byte after it, just past that
    // empty text's zero.
    char** array = MallocAndContinue(3, texts);
    const Block block(array);
    EXPECT_STREQ(array[0], "x");
    EXPECT_STREQ(array[1], "");
    EXPECT_STREQ(array[2], "yz");
    EXPECT_EQ(array[2], array[1] + 1);
}

TEST(CommonMallocCopy, CopiesTheBytesIntoAZeroTerminatedBlock)
{
    const char bytes[] = {'a', '\0', 'b'};
    // The zero byte inside the source is copied like any other byte, and the four bytes after the
    // third must be zero.
    const Block block(CommonMallocCopy(3, bytes));
    EXPECT_EQ(std::memcmp(block.get(), bytes, 3), 0);
    EXPECT_TRUE(AllZero(static_cast<char*>(block.get()) + 3, 4));

    const Block empty(CommonMallocCopy(0, nullptr));
    EXPECT_TRUE(AllZero(empty.get(), 4));
    // A negative length throws instead of copying anything.
    EXPECT_THROW(CommonMallocCopy(-1, bytes), std::bad_alloc);
}

TEST(CommonMallocString, AbcGivesThreeBytesAndFourZeros)
{
    const Block block(CommonMallocString("abc"));
    const char expected[7] = {'a', 'b', 'c', 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(block.get(), expected, 7), 0);
}

}  // namespace
