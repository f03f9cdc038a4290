/*
 * Tests CMyStringT over RecordingBlock, a block policy that records each allocation. Each test can
 * therefore read a buffer's capacity from the size of its live block, and the fixture can check
 * that every block was freed. The cases fix the construction defaults, Append's growth rule,
 * Resize, deep copy and assignment, and appending from the buffer's own bytes. They also check
 * that sizes beyond an int, or a failed allocation, throw std::bad_alloc and leave the buffer as
 * it was.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "RecordingBlock.h"
#include "runtime/CMyStringT.h"
#include "runtime/LocalHeapBlock.h"

namespace {

using Buffer = CMyStringT<RecordingBlock>;

class CMyStringTest : public ::testing::Test {
protected:
    // The recording state is static and shared by all tests, so it is cleared before each one.
    void SetUp() override { RecordingBlock::Reset(); }
    void TearDown() override
    {
        // TearDown runs after the test body's buffers are destroyed, so any block still recorded
        // as live leaked.
        EXPECT_TRUE(RecordingBlock::state().live.empty()) << "a block was never freed";
    }

    static size_t Capacity(const Buffer& b)
    {
        // RecordingBlock records capacity plus its zero tail as the block size, so subtracting the
        // tail gives the capacity.
        return RecordingBlock::BlockSize(b.GetData()) - RecordingBlock::kZeroTail;
    }
    static std::string Bytes(const Buffer& b) { return std::string(b.GetData(), b.GetLength()); }
    static bool AllZero(const char* p, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            if (p[i] != 0)
                return false;
        return true;
    }
};

TEST_F(CMyStringTest, ConstructionGivesCapacityAndZeroBlock)
{
    const std::vector<char> hundred(100, 'x');
    struct Case {
        const char* what;
        Buffer buffer;
        size_t capacity;
        int length;
    };
    // A capacity of 0 or less, null text and a negative or null byte count all give 200. An
    // explicit capacity of 1 stays exactly 1. Text or bytes get three times their length but at
    // least 200: 100 bytes give 300, "abc" gives 200.
    Case cases[] = {
        {"default", Buffer(), 200, 0},
        {"capacity 0", Buffer(0), 200, 0},
        {"capacity -5", Buffer(-5), 200, 0},
        {"capacity 1", Buffer(1), 1, 0},
        {"text abc", Buffer("abc"), 200, 3},
        {"null text", Buffer(static_cast<const char*>(nullptr)), 200, 0},
        {"100 bytes", Buffer(hundred.data(), 100), 300, 100},
        {"negative count", Buffer(hundred.data(), -7), 200, 0},
        {"null bytes", Buffer(static_cast<const void*>(nullptr), 10), 200, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Capacity(c.buffer), c.capacity);
        EXPECT_EQ(c.buffer.GetLength(), c.length);
        // Every byte from the end of the content through the four-byte tail must be zero; for
        // capacity 1 and length 0 that is 1 + 4 - 0 = 5 bytes.
        EXPECT_TRUE(AllZero(c.buffer.GetData() + c.length, c.capacity + 4 - c.length));
    }
    EXPECT_EQ(Bytes(cases[4].buffer), "abc");
    EXPECT_EQ(Bytes(cases[6].buffer), std::string(100, 'x'));
}

TEST_F(CMyStringTest, KeepsZeroBytes)
{
    const char bytes[] = {'a', 0, 'b', 0};
    Buffer b(bytes, 4);
    b.Append(bytes, 2, 2);
    EXPECT_EQ(Bytes(b), std::string("a\0b\0b\0", 6));
}

TEST_F(CMyStringTest, AppendGrowsToTwiceWhatItMustHold)
{
    const std::vector<char> src(150, 'y');
    const std::vector<char> start(100, 'x');
    struct Case {
        int count;
        size_t capacity;
        int length;
        bool newBlock;
    } cases[] = {
        {150, 500, 250, true},
        {100, 200, 200, false},  // exactly full: no new block
        {0, 200, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        Buffer b(200);
        b.Append(start.data(), 100);
        const char* before = b.GetData();
        const int allocations = RecordingBlock::state().allocations;
        b.Append(src.data(), c.count);
        EXPECT_EQ(Capacity(b), c.capacity);
        EXPECT_EQ(b.GetLength(), c.length);
        EXPECT_EQ(b.GetData() != before, c.newBlock);
        EXPECT_EQ(RecordingBlock::state().allocations - allocations, c.newBlock ? 1 : 0);
        EXPECT_EQ(Bytes(b), std::string(100, 'x') + std::string(c.count, 'y'));
        EXPECT_EQ(b.GetData()[c.capacity], 0) << "a full buffer is followed by a zero byte";
    }
}

TEST_F(CMyStringTest, FirstTwoHundredBytesNeverReallocate)
{
    Buffer b;
    const int allocations = RecordingBlock::state().allocations;
    // Two hundred single-byte appends fit the default capacity of 200 with no new allocation.
    for (int i = 0; i < 200; ++i)
        b.Append("z", 1);
    EXPECT_EQ(RecordingBlock::state().allocations, allocations);
    EXPECT_EQ(Bytes(b), std::string(200, 'z'));
}

TEST_F(CMyStringTest, ResizeSetsLengthAndGrowsToExactSize)
{
    Buffer b("0123456789");
    // Resize past the capacity grows to exactly the new length, 50 here, not to twice it, and the
    // new bytes are zero.
    b.Resize(50);
    EXPECT_EQ(Capacity(b), 50u);
    EXPECT_EQ(b.GetLength(), 50);
    EXPECT_EQ(std::string(b.GetData(), 10), "0123456789");
    EXPECT_TRUE(AllZero(b.GetData() + 10, 40));

    const char* block = b.GetData();
    // Shrinking only shortens the length; the block and its capacity stay.
    b.Resize(5);
    EXPECT_EQ(b.GetData(), block);
    EXPECT_EQ(Capacity(b), 50u);
    EXPECT_EQ(Bytes(b), "01234");

    // A negative size gives length 0.
    b.Resize(-1);
    EXPECT_EQ(b.GetLength(), 0);
    EXPECT_EQ(Capacity(b), 50u);
}

TEST_F(CMyStringTest, CopyAndAssignAreDeep)
{
    Buffer a(500);
    a.Append("abc");
    Buffer copy(a);
    EXPECT_EQ(Capacity(copy), 500u);
    EXPECT_EQ(Bytes(copy), "abc");
    EXPECT_NE(copy.GetData(), a.GetData());

    Buffer assigned("something longer than abc");
    assigned = a;
    EXPECT_EQ(Capacity(assigned), 500u);
    EXPECT_EQ(Bytes(assigned), "abc");
    EXPECT_NE(assigned.GetData(), a.GetData());
    a.GetData()[0] = 'X';
    EXPECT_EQ(Bytes(copy), "abc");
    EXPECT_EQ(Bytes(assigned), "abc");

    const char* block = a.GetData();
    Buffer& self = a;
    // Assigning a buffer to itself keeps its block and its contents, including the 'X' written
    // above.
    a = self;
    EXPECT_EQ(a.GetData(), block);
    EXPECT_EQ(Bytes(a), "Xbc");
}

TEST_F(CMyStringTest, AppendWithoutCountMeasuresFromTheIndex)
{
    const char text[] = "xyzabc";
    Buffer b;
    // A count of -1 measures the source as zero-terminated text from the index, so index 3 of
    // "xyzabc" appends "abc".
    b.Append(text, 3, -1);
    EXPECT_EQ(Bytes(b), "abc");
    b.Append(text, 0, -1);
    EXPECT_EQ(Bytes(b), "abcxyzabc");
    b.Append(std::string("tail").c_str());
    EXPECT_EQ(Bytes(b), "abcxyzabctail");
}

TEST_F(CMyStringTest, AppendFromItsOwnBytesWhileGrowing)
{
    Buffer b(std::string(150, 'q').append("rstuvwxyz").c_str());  // capacity 477
    b.Resize(150);
    b.Resize(159);
    b.Resize(150);  // capacity 159, length 150: the next append must grow
    // The 50 source bytes lie in the buffer's own block, which RecordingBlock fills with 0xDD when
    // freed; 200 'q's show they were read before the old block went.
    b.Append(b.GetData(), 100, 50);
    EXPECT_EQ(Bytes(b), std::string(200, 'q'));

    Buffer t("abc");
    for (int i = 0; i < 8; ++i)
        t.Append(t.GetData(), 0, t.GetLength());  // every step doubles and regrows
    std::string expected;
    for (int i = 0; i < 256; ++i)
        expected += "abc";
    EXPECT_EQ(Bytes(t), expected);

    Buffer s("hello");
    s.Append(s.GetData(), 1, -1);  // stays inside the block
    EXPECT_EQ(Bytes(s), "helloello");
}

TEST_F(CMyStringTest, SizesBeyondAnIntThrowAndChangeNothing)
{
    static const char src[16] = "0123456789";
    // 3 x n and 2 x (length + count) would not fit an int: the buffer must
    // refuse before it touches the source.
    EXPECT_THROW(Buffer(src, INT_MAX / 3 + 1), std::bad_alloc);
    EXPECT_THROW(Buffer(src, INT_MAX), std::bad_alloc);
    EXPECT_TRUE(RecordingBlock::state().live.empty());

    Buffer b("0123456789");
    const char* block = b.GetData();
    // Each count makes 2 × (10 + count) exceed INT_MAX; even INT_MAX / 2 gives 2 × (10 +
    // 1073741823) = 2147483666.
    for (int count : {INT_MAX / 2, INT_MAX - 5, INT_MAX}) {
        SCOPED_TRACE(count);
        EXPECT_THROW(b.Append(src, count), std::bad_alloc);
        EXPECT_EQ(b.GetData(), block);
        EXPECT_EQ(Bytes(b), "0123456789");
        EXPECT_EQ(Capacity(b), 200u);
    }
}

TEST_F(CMyStringTest, FailedAllocationLeavesTheBufferAsItWas)
{
    Buffer a("abc");
    const Buffer big(std::string(300, 'b').c_str());
    const char* block = a.GetData();

    // failNext fails only the next allocation; assigning 300 bytes, appending 300 to 3, and
    // resizing to 1000 each need a block larger than 200, so each attempt below fails once.
    RecordingBlock::state().failNext = true;
    EXPECT_THROW(a.Assign(big), std::bad_alloc);
    EXPECT_EQ(a.GetData(), block);
    EXPECT_EQ(Bytes(a), "abc");

    RecordingBlock::state().failNext = true;
    EXPECT_THROW(a.Append(std::string(300, 'c').c_str()), std::bad_alloc);
    EXPECT_EQ(Bytes(a), "abc");

    RecordingBlock::state().failNext = true;
    EXPECT_THROW(a.Resize(1000), std::bad_alloc);
    EXPECT_EQ(Bytes(a), "abc");
    EXPECT_EQ(Capacity(a), 200u);

    // After three failed allocations the buffer still assigns normally.
    a = big;  // and it still works afterwards
    EXPECT_EQ(Bytes(a), std::string(300, 'b'));
}

TEST(LocalHeapBlock, KeepsFiveZeroBytesPastTheCapacity)
{
    using QBuffer = CMyStringT<LocalHeapBlock>;
    QBuffer b(10);
    b.Append("0123456789");
    // Every byte of LocalHeapBlock's zero tail past a full 10-byte buffer must be zero; copy,
    // append and assignment then run through that policy too.
    for (size_t i = 0; i < LocalHeapBlock::kZeroTail; ++i)
        EXPECT_EQ(b.GetData()[10 + i], 0);
    QBuffer copy(b);
    copy.Append("!");
    EXPECT_EQ(std::string(copy.GetData(), copy.GetLength()), "0123456789!");
    b = copy;
    EXPECT_EQ(std::string(b.GetData(), b.GetLength()), "0123456789!");
}

}  // namespace
