/*
 * Checks the item decoder and the item header against hand-written bodies. Each body is written in
 * hex through HexBytes and decoded by DecodeMessageBody, which returns true when the body is
 * illegal and leaves the received text empty in that case. Other tests cover the format table, the
 * byte count DecodeItemBinary consumes, every truncation of a legal item, nesting up to and past
 * ITEM_MAX_DEPTH, and writing and parsing headers with one, two or three length bytes.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/ListSplitter.h"
#include "kest/codec/ItemCodes.h"
#include "kest/codec/ItemDecoder.h"
#include "kest/codec/ItemHeader.h"
#include "tests/kest/HexBytes.h"

namespace {

// Cases are told apart by pointer, comparing text with this null pointer, so no case can collide
// with a real expected string.
constexpr const char* kIllegal = nullptr;

struct DecodeCase {
    const char* bytes;
    const char* text; // kIllegal when the body is illegal
};

// A header byte is the format plus its count of length bytes, so "40 05 61" has no length bytes
// and is illegal, while "42 00 03" is a two-byte length of 3. A value count is the length divided
// by the value size: "A9 03 01 02 03" is one U2, 0x0102 = 258, and the spare byte is dropped.
// Bytes after a complete item, as in "01 00 FF FF", are ignored.
const DecodeCase kCases[] = {
    {"", ""},
    // too short, no length bytes, running past the end
    {"41", kIllegal},
    {"40 05 61", kIllegal},
    {"41 05 61 62", kIllegal},
    {"42 00", kIllegal},
    {"01 02 41 00", kIllegal},
    {"01 03 A5 00", kIllegal},
    {"01 01 01 00", "L:1 {L:0 }"},
    {"01 00 FF FF", "L:0 "},
    // numbers
    {"A5 03 01 02 03 FF FF", "U1:3 1 2 3 "},
    {"A9 03 01 02 03", "U2:1 258 "},
    {"B1 04 FF FF FF FF", "U4:1 -1 "},
    {"B1 05 00 00 00 01 FF", "U4:1 1 "},
    {"71 04 FF FF FF FF", "I4:1 -1 "},
    {"65 01 FF", "I1:1 -1 "},
    {"A5 01 FF", "U1:1 255 "},
    {"69 04 80 00 7F FF", "I2:2 -32768 32767 "},
    {"A9 02 FF FF", "U2:1 65535 "},
    {"61 10 80 00 00 00 00 00 00 00 7F FF FF FF FF FF FF FF",
     "I8:2 -9223372036854775808 9223372036854775807 "},
    {"A1 08 FF FF FF FF FF FF FF FF", "U8:1 -1 "},
    {"91 04 3F C0 00 00", "F4:1 1.500000 "},
    {"91 04 BE 80 00 00", "F4:1 -0.250000 "},
    {"81 08 3F F8 00 00 00 00 00 00", "F8:1 1.500000 "},
    {"81 08 40 93 4A 45 6D 5C FA AD", "F8:1 1234.567800 "},
    {"91 04 3D CC CC CD", "F4:1 0.100000 "},  // "%f" reads back as this F4
    // "%f" would lose them: the fewest digits that keep the value
    {"91 04 2E DB E6 FF", "F4:1 1e-10 "},
    {"81 08 3E 80 82 3F 71 15 52 33", "F8:1 1.23e-07 "},
    {"81 08 81 A5 6E 1F C2 F8 F3 59", "F8:1 -1e-300 "},
    {"81 08 00 00 00 00 00 00 00 01", "F8:1 5e-324 "},
    {"81 08 3F D3 33 33 33 33 33 34", "F8:1 0.30000000000000004 "},
    // the one F4 whose shortest text, read through a double, is its neighbour
    {"91 04 15 AE 43 FD", "F4:1 7.03853069e-26 "},
    {"A5 00", "U1:0 "},
    // text, bytes, booleans
    {"42 00 03 61 62 63", "A:3 abc"},
    {"43 00 00 01 61", "A:1 a"},
    {"41 03 61 00 62", "A:3 a\\000b"},
    {"41 00", "A:0 {}"},
    {"41 0B 68 65 6C 6C 6F 20 77 6F 72 6C 64", "A:11 {hello world}"},
    {"41 03 61 7B 62", "A:3 a\\{b"},
    {"21 00", "B:0 "},
    {"21 02 01 FF", "B:2 0x01 0xFF"},
    {"25 02 00 07", "TF:2  0 1"},
    {"01 02 A5 02 05 06 41 0B 68 65 6C 6C 6F 20 77 6F 72 6C 64",
     "L:2 {U1:2 5 6 } {A:11 {hello world}}"},
    // a child whatever its text holds is one braced element of its list
    {"01 03 41 03 7D 7B 5C 41 06 61 20 62 24 3B 5B 41 04 0A 09 22 5D",
     "L:3 {A:3 \\}\\{\\\\} {A:6 {a b$;[}} {A:4 {\n\t\"]}}"},
    {"01 02 41 01 7B 01 01 41 02 61 5C", "L:2 {A:1 \\{} {L:1 {A:2 a\\\\}}"},
    {"01 01 01 01 41 03 7B 7D 7D", "L:1 {L:1 {A:3 \\{\\}\\}}}"},
    // JIS-8 items as text, 2-byte character items stepped over whole
    {"01 02 45 02 8A 8B A5 01 07", "L:2 {J:2 \x8A\x8B} {U1:1 7 }"},
    {"01 02 45 03 61 20 62 A5 01 07", "L:2 {J:3 {a b}} {U1:1 7 }"},
    {"01 02 49 04 30 42 30 44 A5 01 07", "L:2 {} {U1:1 7 }"},
    {"45 01 8A", "J:1 \x8A"},
    {"45 00", "J:0 {}"},
    {"01 01 45 03 8A", kIllegal},
    // formats that SEMI E5 does not define
    {"05 01 00", kIllegal},
    {"01 02 A5 01 07 B5 01 00", kIllegal},
};

TEST(ItemDecoder, TableOfBodiesGivesTextOrIllegal)
{
    for (const DecodeCase& c : kCases) {
        const std::vector<unsigned char> body = HexBytes(c.bytes);
        // The text starts non-empty so the test shows that it is cleared on an illegal body and
        // overwritten on a legal one.
        std::string text = "old";
        const bool illegal = DecodeMessageBody(body.data(), body.size(), text);
        if (c.text == kIllegal) {
            EXPECT_TRUE(illegal) << c.bytes;
            EXPECT_EQ(text, "") << c.bytes;
        } else {
            EXPECT_FALSE(illegal) << c.bytes;
            EXPECT_EQ(text, c.text) << c.bytes;
        }
    }
}

// A text item holding zero bytes keeps every byte: its element decodes to
// the item's bytes (zero bytes written as backslash sequences, the list
// text itself free of them), and reads as a C string up to the first one.
TEST(ItemDecoder, ZeroBytesOfTextItemsAreKept)
{
    struct Case {
        const char* bytes;
        const char* text;
    };
    // Each body has a single length byte, so its data starts at offset 2.
    const Case cases[] = {
        {"41 07 63 74 6C 00 6E 75 6C", "A:7 ctl\\000nul"},
        {"41 03 00 00 31", "A:3 \\000\\0001"},
        {"41 06 7B 61 20 00 5C 7D", "A:6 \\{a\\ \\000\\\\\\}"},
        {"41 04 09 00 3B 22", "A:4 \\t\\000\\;\\\""},
        {"45 03 B1 00 B2", "J:3 \xB1\\000\xB2"},
    };
    for (const Case& c : cases) {
        const std::vector<unsigned char> body = HexBytes(c.bytes);
        std::string text;
        ASSERT_FALSE(DecodeMessageBody(body.data(), body.size(), text)) << c.bytes;
        EXPECT_EQ(text, c.text) << c.bytes;
        // The received text must hold no zero byte; the decoder writes each one as the sequence
        // \000.
        EXPECT_EQ(text.find('\0'), std::string::npos) << c.bytes;
        common::SplitElements elements;
        // Split as a list, the text gives two elements: the "A:7"-style head and the item's data.
        ASSERT_EQ(common::SplitList(text, elements), 0) << text;
        ASSERT_EQ(elements.Count(), 2u) << text;
        const std::string bytes(body.begin() + 2, body.end());
        // Decoded element 1 restores every byte, zero bytes included, while Text stops at the
        // first zero byte, as a C string would.
        EXPECT_EQ(elements.Decoded(1), bytes) << text;
        EXPECT_EQ(elements.Text(1), bytes.substr(0, bytes.find('\0'))) << text;
    }
}

TEST(ItemDecoder, NullBodyIsLegalAndEmpty)
{
    std::string text = "old";
    // A null body is read as empty whatever size is passed, so it is legal and gives empty text.
    EXPECT_FALSE(DecodeMessageBody(nullptr, 5, text));
    EXPECT_EQ(text, "");
}

TEST(ItemDecoder, OnlyTheFormatsOfSemiE5AreLegal)
{
    // The sixteen format codes, written with their length bits cleared, that must decode as legal.
    const std::set<int> defined = {0x00, 0x20, 0x24, 0x40, 0x44, 0x48, 0x60, 0x64,
                                   0x68, 0x70, 0x80, 0x90, 0xA0, 0xA4, 0xA8, 0xB0};
    // Stepping by 4 visits each format once. Each one is tried as a single length byte of zero, so
    // it is illegal exactly when it is missing from the set.
    for (int format = 0; format < 256; format += 4) {
        const unsigned char body[] = {static_cast<unsigned char>(format | 1), 0};
        std::string text;
        EXPECT_EQ(DecodeMessageBody(body, sizeof body, text), defined.count(format) == 0)
            << "format " << format;
    }
}

TEST(ItemDecoder, ConsumedCountCoversTheWholeItem)
{
    // The item takes 01 02 (2 bytes), plus 45 02 8A 8B (4), plus 01 01 (2), plus A5 01 07 (3),
    // which is 11 bytes. The trailing EE EE must not be counted.
    const std::vector<unsigned char> body = HexBytes("01 02 45 02 8A 8B 01 01 A5 01 07 EE EE");
    std::string text;
    bool illegal = true;
    EXPECT_EQ(DecodeItemBinary(body.data(), body.size(), text, illegal), 11u);
    EXPECT_FALSE(illegal);
    EXPECT_EQ(text, "L:2 {J:2 \x8A\x8B} {L:1 {U1:1 7 }}");
}

TEST(ItemDecoder, EveryStrictPrefixOfASingleItemIsIllegal)
{
    const char* items[] = {
        "41 00",
        "A5 01 07",
        "42 00 03 61 62 63",
        "43 00 00 01 61",
        "01 00",
        "01 02 A5 02 05 06 41 0B 68 65 6C 6C 6F 20 77 6F 72 6C 64",
        "01 03 01 00 01 01 21 00 45 02 8A 8B",
        "61 08 80 00 00 00 00 00 00 00",
    };
    for (const char* item : items) {
        const std::vector<unsigned char> body = HexBytes(item);
        std::string text;
        ASSERT_FALSE(DecodeMessageBody(body.data(), body.size(), text)) << item;
        // n starts at 1 because an empty body is legal; each shorter cut must be illegal.
        for (std::size_t n = 1; n < body.size(); ++n)
            EXPECT_TRUE(DecodeMessageBody(body.data(), n, text)) << item << " cut to " << n;
    }
}

// Wraps the inner item in the given number of one-child lists ("01 01"), so the result has lists +
// 1 levels.
std::vector<unsigned char> NestedLists(std::size_t lists, const char* inner)
{
    std::vector<unsigned char> body;
    for (std::size_t i = 0; i < lists; ++i) {
        body.push_back(0x01);
        body.push_back(0x01);
    }
    const std::vector<unsigned char> tail = HexBytes(inner);
    body.insert(body.end(), tail.begin(), tail.end());
    return body;
}

TEST(ItemDecoder, NestingDeeperThanTheLimitIsIllegal)
{
    std::string text;
    // ITEM_MAX_DEPTH levels: legal.
    auto body = NestedLists(ITEM_MAX_DEPTH - 1, "01 00");
    ASSERT_FALSE(DecodeMessageBody(body.data(), body.size(), text));
    EXPECT_EQ(text.substr(0, 8), "L:1 {L:1");
    body = NestedLists(ITEM_MAX_DEPTH - 1, "A5 01 07");
    EXPECT_FALSE(DecodeMessageBody(body.data(), body.size(), text));
    // One more level: illegal, whatever stands there.
    body = NestedLists(ITEM_MAX_DEPTH, "01 00");
    EXPECT_TRUE(DecodeMessageBody(body.data(), body.size(), text));
    body = NestedLists(ITEM_MAX_DEPTH, "A5 01 07");
    EXPECT_TRUE(DecodeMessageBody(body.data(), body.size(), text));
}

TEST(ItemDecoder, HundredThousandLevelsAreIllegalWithoutACrash)
{
    // A body 100000 levels deep must give an illegal result with empty text.
    const auto body = NestedLists(100000, "01 00");
    std::string text;
    EXPECT_TRUE(DecodeMessageBody(body.data(), body.size(), text));
    EXPECT_EQ(text, "");
}

TEST(ItemHeader, WriteAndParse)
{
    const struct {
        std::size_t length;
        const char* header;
    } cases[] = {
        {0, "21 00"}, {254, "21 FE"}, {255, "22 00 FF"}, {65534, "22 FF FE"},
        {65535, "23 00 FF FF"}, {ITEM_MAX_LENGTH, "23 FF FF FE"},
    };
    for (const auto& c : cases) {
        unsigned char out[4] = {};
        // The low bits passed with the format are ignored: the writer picks the count of length
        // bytes from the length, and the parsed format comes back without them.
        const std::size_t size = WriteItemHeader(out, ITEM_FORMAT_BINARY | 3, c.length);
        const std::vector<unsigned char> written(out, out + size);
        EXPECT_EQ(ToHex(written), ToHex(HexBytes(c.header))) << c.length;
        EXPECT_EQ(ItemHeaderSize(c.length), size);
        ItemHeader header;
        ASSERT_EQ(ParseItemHeader(out, size, header), ItemHeaderStatus::Ok);
        EXPECT_EQ(header.format, ITEM_FORMAT_BINARY);
        EXPECT_EQ(header.length, c.length);
        EXPECT_EQ(header.size, size);
        // One byte short of the header must be reported as Truncated, never as a shorter length.
        EXPECT_EQ(ParseItemHeader(out, size - 1, header), ItemHeaderStatus::Truncated);
    }
    unsigned char out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    // A length above ITEM_MAX_LENGTH writes nothing and returns 0, so out[0] keeps its 0xEE.
    EXPECT_EQ(WriteItemHeader(out, ITEM_FORMAT_ASCII, ITEM_MAX_LENGTH + 1), 0u);
    EXPECT_EQ(out[0], 0xEE);
    EXPECT_EQ(ItemHeaderSize(ITEM_MAX_LENGTH + 1), 0u);
    ItemHeader header;
    const unsigned char bare[] = {0x40, 0x05};
    // 0x40 has zero length bytes, which is NoLengthBytes; an empty or null input is Truncated.
    EXPECT_EQ(ParseItemHeader(bare, 2, header), ItemHeaderStatus::NoLengthBytes);
    EXPECT_EQ(ParseItemHeader(bare, 0, header), ItemHeaderStatus::Truncated);
    EXPECT_EQ(ParseItemHeader(nullptr, 4, header), ItemHeaderStatus::Truncated);
}

}  // namespace
