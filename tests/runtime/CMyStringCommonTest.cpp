/*
 * Checks CMyString from outside. Zero, negative and 200 capacities each give a block that is zero
 * through byte 204. A full buffer stays followed by zero bytes. Appending a buffer's own bytes,
 * copying, resizing and assigning keep the contents and give separate blocks.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime/CMyString.h"

namespace {

bool AllZero(const char* p, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (p[i] != 0)
            return false;
    return true;
}

TEST(CMyStringOnCommon, BlocksHoldTheCapacityAndFourZeroBytes)
{
    for (int capacity : {0, -5, 200}) {
        CMyString b(capacity);
        EXPECT_EQ(b.GetLength(), 0);
        // Reading 204 bytes needs each of these buffers to hold at least 200 bytes plus a
        // four-byte zero tail, so 0 and -5 must get a capacity of 200 or more.
        EXPECT_TRUE(AllZero(b.GetData(), 204)) << capacity;
    }
    CMyString full(10);
    full.Append("0123456789");
    EXPECT_EQ(std::string(full.GetData()), "0123456789") << "a full buffer stays terminated";
    EXPECT_TRUE(AllZero(full.GetData() + 10, 4));
}

TEST(CMyStringOnCommon, GrowsCopiesAndFreesThroughCommon)
{
    CMyString b("abc");
    for (int i = 0; i < 10; ++i)
        b.Append(b.GetData(), 0, b.GetLength());
    EXPECT_EQ(b.GetLength(), 3 * 1024);
    EXPECT_EQ(std::string(b.GetData(), 6), "abcabc");

    CMyString copy(b);
    copy.Resize(4000);
    // Resize lengthens with zeros: the 4000 - 3072 = 928 new bytes and the 4-byte tail must all be
    // zero.
    EXPECT_TRUE(AllZero(copy.GetData() + 3 * 1024, 4000 - 3 * 1024 + 4));
    b = copy;
    EXPECT_EQ(b.GetLength(), 4000);
    EXPECT_NE(b.GetData(), copy.GetData());
}

}  // namespace
