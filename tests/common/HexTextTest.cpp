/*
 * Tests the hex dump of bytes. common_BinaryToHex returns a Common block holding five characters
 * per byte: "0x", two upper-case digits and a blank. BinaryToHexString returns the same text as a
 * std::string. Text owns each returned block and frees it through common_free.
 */
#include "common/CommonExports.h"
#include "common/HexText.h"
#include "common/wrapper/CommonWrapper.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

struct CommonFree {
    void operator()(char* block) const { common_free(block); }
};
using Text = std::unique_ptr<char, CommonFree>;

TEST(BinaryToHex, EmptyInputGivesAnEmptyTextInAZeroBlock)
{
    const Text text(common_BinaryToHex("", 0));
    // The empty text and the bytes after it in its block must all be zero.
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(text.get()[i], '\0') << i;
}

TEST(BinaryToHex, FiveCharactersPerByteUpperCaseEndingWithABlank)
{
    struct Case {
        std::vector<unsigned char> bytes;
        std::string hex;
    };
    const std::vector<Case> cases = {
        {{0x00, 0xFF, 0x9A}, "0x00 0xFF 0x9A "},
        {{0x01, 0xAB}, "0x01 0xAB "},
        {{0x7F}, "0x7F "},
    };
    for (const Case& c : cases) {
        const Text text(common_BinaryToHex(c.bytes.data(), static_cast<int64_t>(c.bytes.size())));
        EXPECT_EQ(std::string(text.get()), c.hex);
        EXPECT_EQ(BinaryToHexString(c.bytes.data(), static_cast<int>(c.bytes.size())), c.hex);
    }
}

TEST(BinaryToHex, EveryByteValueRoundTrips)
{
    std::vector<unsigned char> bytes(256);
    for (int i = 0; i < 256; ++i)
        bytes[i] = static_cast<unsigned char>(i);
    const std::string hex = BinaryToHexString(bytes.data(), 256);
    // 256 bytes at five characters each gives 1280 characters; the string's size counts no
    // terminator.
    ASSERT_EQ(hex.size(), 256u * 5);
    for (int i = 0; i < 256; ++i) {
        const std::string cell = hex.substr(static_cast<std::size_t>(i) * 5, 5);
        EXPECT_EQ(cell.substr(0, 2), "0x");
        // Parsing the two digits in base 16 must give back the byte, for every value from 0 to
        // 255.
        EXPECT_EQ(std::stoi(cell.substr(2, 2), nullptr, 16), i);
        EXPECT_EQ(cell[4], ' ');
    }
}

TEST(BinaryToHex, ByteToHexCharsWritesHighNibbleFirst)
{
    char out[2] = {};
    common::ByteToHexChars(0xC3, out);
    EXPECT_EQ(out[0], 'C');
    EXPECT_EQ(out[1], '3');
}

// The text's size is computed without truncation: lengths whose text cannot
// exist are refused before a byte is read.
TEST(BinaryToHex, RefusesLengthsThatCannotBeMet)
{
    const char byte = 0;
    const int64_t max = std::numeric_limits<int64_t>::max();
    // At five characters per byte, max / 5 bytes already need max - 2 characters before any
    // terminator or tail is added.
    for (const int64_t length : {int64_t{-1}, max, max / 5, (max - 10) / 5})
        EXPECT_THROW(common_BinaryToHex(&byte, length), std::bad_alloc) << length;
    EXPECT_THROW(BinaryToHexString(&byte, -1), std::bad_alloc);
}

TEST(BinaryToHex, NullDataGivesTheEmptyText)
{
    // A null data pointer with a nonzero length is read as no bytes at all.
    const Text text(common_BinaryToHex(nullptr, 3));
    EXPECT_STREQ(text.get(), "");
}

}  // namespace
