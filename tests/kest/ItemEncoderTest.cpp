/*
 * Checks EncodeItemText, which turns item text such as "L {U1 1} {A ab}" into body bytes and
 * returns 0 or an error code. A table pins the bytes or code for each text. Further tests cover
 * the order in which list-splitting errors (2001-2004) and item errors are reported, appending to
 * an existing body and leaving it unchanged on an error, header sizes, the length and depth
 * limits, and the binary-value helpers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kest/codec/ItemCodes.h"
#include "kest/codec/ItemEncoder.h"
#include "tests/common/DebugCapture.h"
#include "tests/kest/HexBytes.h"

namespace {

// One encoder case: on success (code 0) bytes gives the expected body in hex; otherwise the body
// must stay empty.
struct EncodeCase {
    const char* text;
    const char* bytes; // expected hex when code is 0
    int code;
};

// Encodes into a fresh body and returns it as hex, so expected and actual bytes compare as
// normalised text.
std::string Encode(const std::string& text, int& code)
{
    std::vector<unsigned char> body;
    code = EncodeItemText(text, body);
    return ToHex(body);
}

// A text whose first token is empty, such as "{} 1 2", is no item at all, and empty children of a
// list are dropped. One- and two-byte integers keep only their low bits: "I2 70000" is 0x11170,
// written as 11 70. Four- and eight-byte values are clamped instead: I4 2147483648 becomes 7F FF
// FF FF. A value that does not parse counts as 0, and "12x" as 12.
const EncodeCase kCases[] = {
    // no item at all
    {"", "", 0},
    {"   ", "", 0},
    {"{} 1 2", "", 0},
    {"{ } 1 2", "", 0},
    // lists
    {"L", "01 00", 0},
    {"L {}", "01 00", 0},
    {"LIST", "01 00", 0},
    {"L {U1 1} {A ab}", "01 02 A5 01 01 41 02 61 62", 0},
    {"L {} {}", "01 00", 0},
    {"L {} {U1 1} {} {{} x}", "01 01 A5 01 01", 0},
    {"L {L {L}}", "01 01 01 01 01 00", 0},
    // ASCII
    {"A", "41 00", 0},
    {"A {}", "41 00", 0},
    {"A {hello world}", "41 0B 68 65 6C 6C 6F 20 77 6F 72 6C 64", 0},
    {"A x y", "41 01 78", 0},
    {"ASCII {a\"b}", "41 03 61 22 62", 0},
    // JIS-8 text, as received item text writes it
    {"J:3 abc", "45 03 61 62 63", 0},
    {"J {}", "45 00", 0},
    {"L:2 {J:3 {a b}} {A:1 c}", "01 02 45 03 61 20 62 41 01 63", 0},
    // integers, low bits for 1 and 2 bytes
    {"U1 1 2 3", "A5 03 01 02 03", 0},
    {"U1 256", "A5 01 00", 0},
    {"U1 -1", "A5 01 FF", 0},
    {"U16 7", "A5 01 07", 0},
    {"U2 258", "A9 02 01 02", 0},
    {"I2 70000", "69 02 11 70", 0},
    {"U1", "A5 00", 0},
    {"U1 abc 12x +5 { 9}", "A5 04 00 0C 05 09", 0},
    // every numeric type at its bounds
    {"I1 -128 127 128", "65 03 80 7F 80", 0},
    {"I2 -32768 32767 32768", "69 06 80 00 7F FF 80 00", 0},
    {"U1 0 255", "A5 02 00 FF", 0},
    {"U2 0 65535 65536", "A9 06 00 00 FF FF 00 00", 0},
    {"I4 -2147483648 2147483647", "71 08 80 00 00 00 7F FF FF FF", 0},
    {"I4 2147483648 -2147483649", "71 08 7F FF FF FF 80 00 00 00", 0},
    {"I8 -9223372036854775808 9223372036854775807",
     "61 10 80 00 00 00 00 00 00 00 7F FF FF FF FF FF FF FF", 0},
    {"I8 9223372036854775808 -99999999999999999999",
     "61 10 7F FF FF FF FF FF FF FF 80 00 00 00 00 00 00 00", 0},
    {"U4 4294967295", "B1 04 FF FF FF FF", 0},
    {"U4 0 -1 -2147483648 2147483648",
     "B1 10 00 00 00 00 FF FF FF FF 80 00 00 00 80 00 00 00", 0},
    {"U4 4294967296 -2147483649", "B1 08 FF FF FF FF 80 00 00 00", 0},
    {"U8 18446744073709551615 0", "A1 10 FF FF FF FF FF FF FF FF 00 00 00 00 00 00 00 00", 0},
    {"U8 -1 -9223372036854775808",
     "A1 10 FF FF FF FF FF FF FF FF 80 00 00 00 00 00 00 00", 0},
    {"U8 18446744073709551616 -9223372036854775809",
     "A1 10 FF FF FF FF FF FF FF FF 80 00 00 00 00 00 00 00", 0},
    {"U8 9223372036854775808", "A1 08 80 00 00 00 00 00 00 00", 0},
    {"F4 1.5", "91 04 3F C0 00 00", 0},
    {"F8 1.5", "81 08 3F F8 00 00 00 00 00 00", 0},
    {"F4 3.4028234663852886e38 -1.1754943508222875e-38", "91 08 7F 7F FF FF 80 80 00 00", 0},
    {"F8 1.7976931348623157e308 -2.2250738585072014e-308",
     "81 10 7F EF FF FF FF FF FF FF 80 10 00 00 00 00 00 00", 0},
    {"F4 abc { -0.25}", "91 08 00 00 00 00 BE 80 00 00", 0},
    {"F8 1e999", "81 08 7F F0 00 00 00 00 00 00", 0},
    // Boolean and Binary
    {"TF 1 0 1", "25 03 01 00 01", 0},
    {"TF true", "25 01 00", 0},
    {"TF", "25 00", 0},
    {"T", "25 00", 0},
    {"B", "21 00", 0},
    {"B 0x1 0xff 10", "21 03 01 FF 0A", 0},
    {"B 256 {} { 7 }", "21 03 00 00 07", 0},
    {"BOOL 1", "21 01 01", 0},
    {"B 0x123", "", KEST_ERR_BAD_HEX},
    {"B 0x", "", KEST_ERR_BAD_HEX},
    {"B 1a", "", KEST_ERR_BAD_DECIMAL},
    {"B -1", "", KEST_ERR_BAD_DECIMAL},
    {"HEX 0aFF1", "21 02 0A FF", 0},
    {"HEX", "21 00", 0},
    {"HEX zz", "21 01 00", 0},
    // refused tokens
    {"X 1", "", KEST_ERR_BAD_TYPE},
    {"u1 5", "", KEST_ERR_BAD_TYPE},
    {"U3 5", "", KEST_ERR_BAD_TYPE},
    {"U 5", "", KEST_ERR_BAD_TYPE},
    {"F1 5", "", KEST_ERR_BAD_TYPE},
    {"HEX2 00", "", KEST_ERR_BAD_TYPE},
    {"1 2", "", KEST_ERR_BAD_TYPE},
    {"{ U1 } 5", "A5 01 05", 0},
    // malformed list text
    {"{U1 5", "", 2004},
    {"A {x}y", "", 2001},
    // errors deep inside a list: the first in text order wins
    {"L {U1 1} {A a} {X 1}", "", KEST_ERR_BAD_TYPE},
    {"L {L {L {B 0x123}}}", "", KEST_ERR_BAD_HEX},
    {"L {U1 1} {L {A a} {L {B 1 2 z}}}", "", KEST_ERR_BAD_DECIMAL},
    {"L {U1 1} {A {x}y}", "", 2001},
    {"L {X 1} {A {x}y}", "", KEST_ERR_BAD_TYPE},
    {"L {A {x}y} {X 1}", "", 2001},
};

TEST(ItemEncoder, TableOfTextsGivesBytesOrCode)
{
    for (const EncodeCase& c : kCases) {
        // The code starts at -1 so that every case must assign it.
        int code = -1;
        const std::string bytes = Encode(c.text, code);
        EXPECT_EQ(code, c.code) << "text: " << c.text;
        if (c.code == 0)
            EXPECT_EQ(bytes, ToHex(HexBytes(c.bytes))) << "text: " << c.text;
        else
            EXPECT_EQ(bytes, "") << "text: " << c.text;
    }
}

// The encoder reads each item's text as it goes: a malformed element further
// on in a list's own text must still come before whatever an earlier child
// or value reports, and only its debugger text is written, as when every
// text was split whole before its elements were looked at.
TEST(ItemEncoder, MalformedTextComesBeforeWhatEarlierElementsReport)
{
    const struct {
        const char* text;
        int code;
        // Exactly this one line must be captured, or nothing when null.
        const char* debug;  // the one debugger text, or none
    } cases[] = {
        {"L {X 1} {U1 2", 2004, "unmatched open brace in argv: {"},
        {"L {A {x}y} {U1 2", 2004, "unmatched open brace in argv: {"},
        {"L {L {B 0x123} \"a} {U1 1}", 2003, "unmatched open quote in argv: \""},
        {"L {L {X} {A {x}y}} {U1 1} {q}r", 2001, "list element in braces followed by non-whitespace:r"},
        {"L {L {X} {A {x}y}} {U1 1}", KEST_ERR_BAD_TYPE, nullptr},
        {"L {L {A {x}y} {X}} {U1 1}", 2001, "list element in braces followed by non-whitespace:y"},
        {"B 0x123 {1", 2004, "unmatched open brace in argv: {"},
        {"B 1a 0x123", KEST_ERR_BAD_DECIMAL, nullptr},
        {"U1 1 2 {x}y", 2001, "list element in braces followed by non-whitespace:y"},
        {"A abc {x}y", 2001, "list element in braces followed by non-whitespace:y"},
        {"HEX 00 \"ab", 2003, "unmatched open quote in argv: \""},
        {"X 1 {", 2004, "unmatched open brace in argv: {"},
        {"{} 1 \"x\"y", 2002, "list element in quotes followed by non-whitespace:y"},
    };
    for (const auto& c : cases) {
        // Captures the debugger text written while this case encodes, for comparison below.
        DebugCapture debug;
        int code = -1;
        EXPECT_EQ(Encode(c.text, code), "") << c.text;
        EXPECT_EQ(code, c.code) << c.text;
        const std::vector<std::string> expected =
            c.debug != nullptr ? std::vector<std::string>{c.debug} : std::vector<std::string>{};
        EXPECT_EQ(debug.Take(), expected) << c.text;
    }
}

TEST(ItemEncoder, NullTextIsAnEmptyBody)
{
    std::vector<unsigned char> body;
    // A null C string is an empty item text: no error and no bytes.
    EXPECT_EQ(EncodeItemText(static_cast<const char*>(nullptr), body), 0);
    EXPECT_TRUE(body.empty());
}

TEST(ItemEncoder, AppendsAndLeavesTheBodyAsItWasOnAnError)
{
    std::vector<unsigned char> body = HexBytes("AA BB");
    // Encoding appends after the bytes already in the body.
    EXPECT_EQ(EncodeItemText("U1 7", body), 0);
    EXPECT_EQ(ToHex(body), "AA BB A5 01 07");
    // The first two children would encode, but the error restores the body to its earlier content.
    EXPECT_EQ(EncodeItemText("L {U1 1} {U1 2} {X}", body), KEST_ERR_BAD_TYPE);
    EXPECT_EQ(ToHex(body), "AA BB A5 01 07");
}

TEST(ItemEncoder, AsciiLengthsChooseOneTwoOrThreeLengthBytes)
{
    const struct {
        std::size_t length;
        const char* header;
    } cases[] = {
        {254, "41 FE"}, {255, "42 00 FF"}, {65534, "42 FF FE"}, {65535, "43 00 FF FF"},
        {ITEM_MAX_LENGTH, "43 FF FF FE"},
    };
    for (const auto& c : cases) {
        // "A " followed by length 'a' characters, so the data is exactly that long.
        const std::string text = "A " + std::string(c.length, 'a');
        std::vector<unsigned char> body;
        ASSERT_EQ(EncodeItemText(text, body), 0) << c.length;
        const std::vector<unsigned char> header = HexBytes(c.header);
        ASSERT_EQ(body.size(), header.size() + c.length) << c.length;
        EXPECT_EQ(ToHex({body.begin(), body.begin() + static_cast<long>(header.size())}),
                  ToHex(header));
        EXPECT_EQ(body.back(), 'a');
    }
}

TEST(ItemEncoder, ListWithManyChildrenTakesTwoLengthBytes)
{
    std::string text = "L";
    for (int i = 0; i < 300; ++i)
        text += " {U1 " + std::to_string(i) + "}";
    std::vector<unsigned char> body;
    ASSERT_EQ(EncodeItemText(text, body), 0);
    ASSERT_EQ(body.size(), 3u + 300u * 3u);
    // 300 is 0x012C, so the list header is 02 01 2C. Each child is A5 01 n, 3 bytes, giving 3 +
    // 900 in all; the first child holds 0.
    EXPECT_EQ(ToHex({body.begin(), body.begin() + 6}), "02 01 2C A5 01 00");
}

TEST(ItemEncoder, ItemsTooLongForThreeLengthBytesAreRefused)
{
    std::vector<unsigned char> body;
    EXPECT_EQ(EncodeItemText("A " + std::string(ITEM_MAX_LENGTH + 1, 'a'), body),
              KEST_ERR_ITEM_TOO_LONG);
    // 2 * (ITEM_MAX_LENGTH + 1) hex digits make ITEM_MAX_LENGTH + 1 bytes, one too many.
    EXPECT_EQ(EncodeItemText("HEX " + std::string(2 * (ITEM_MAX_LENGTH + 1), 'f'), body),
              KEST_ERR_ITEM_TOO_LONG);
    // 2^21 eight-byte values: 16777216 data bytes, inside a list.
    std::string values;
    // Each value adds the two characters " 1".
    values.reserve(2 * (1u << 21) + 8);
    for (int i = 0; i < (1 << 21); ++i)
        values += " 1";
    EXPECT_EQ(EncodeItemText("L {U1 1} {U8" + values + "}", body), KEST_ERR_ITEM_TOO_LONG);
    // None of the refused texts wrote anything into the body.
    EXPECT_TRUE(body.empty());
}

// Wraps inner in the given number of lists, so the text has lists + 1 levels.
std::string Nested(int lists, const std::string& inner)
{
    std::string text = inner;
    for (int i = 0; i < lists; ++i)
        text = "L {" + text + "}";
    return text;
}

TEST(ItemEncoder, NestingDeeperThanTheLimitIsRefused)
{
    std::vector<unsigned char> body;
    // ITEM_MAX_DEPTH levels, the innermost an empty list or a U1.
    EXPECT_EQ(EncodeItemText(Nested(ITEM_MAX_DEPTH - 1, "L"), body), 0);
    // Every level is one list header of 2 bytes: ITEM_MAX_DEPTH - 1 headers of 01 01 and the
    // innermost 01 00.
    EXPECT_EQ(body.size(), 2u * ITEM_MAX_DEPTH);
    body.clear();
    EXPECT_EQ(EncodeItemText(Nested(ITEM_MAX_DEPTH - 1, "U1 1"), body), 0);
    body.clear();
    // One level past the limit is refused whatever the innermost item is.
    EXPECT_EQ(EncodeItemText(Nested(ITEM_MAX_DEPTH, "U1 1"), body), KEST_ERR_TOO_DEEP);
    EXPECT_EQ(EncodeItemText(Nested(ITEM_MAX_DEPTH, "L"), body), KEST_ERR_TOO_DEEP);
    // An empty child that deep writes nothing and is no error.
    EXPECT_EQ(EncodeItemText(Nested(ITEM_MAX_DEPTH - 1, "L {}"), body), 0);
    body.clear();

    std::string text;
    for (int i = 0; i < 100000; ++i)
        text += "L {";
    text += "L";
    text += std::string(100000, '}');
    // 100000 open lists must still end in KEST_ERR_TOO_DEEP and leave the body empty.
    EXPECT_EQ(EncodeItemText(text, body), KEST_ERR_TOO_DEEP);
    EXPECT_TRUE(body.empty());
}

TEST(ItemEncoder, BinaryValues)
{
    const struct {
        const char* value;
        int byte;
        int error;
    } cases[] = {
        {"0", 0, 0},         {"255", 255, 0},     {"256", 0, 0},    {" 0x7 ", 7, 0},
        {"0XaB", 0xAB, 0},   {"0xg1", 0x01, 0},   {"", 0, 0},       {"0x", 0, KEST_ERR_BAD_HEX},
        {"0x123", 0, KEST_ERR_BAD_HEX},           {"1 2", 0, KEST_ERR_BAD_DECIMAL},
        {"+1", 0, KEST_ERR_BAD_DECIMAL},          {"\t1", 0, KEST_ERR_BAD_DECIMAL},
        {"99999999999", 255, 0},
    };
    for (const auto& c : cases) {
        int error = -1;
        EXPECT_EQ(ParseBinaryValue(c.value, error), c.byte) << c.value;
        EXPECT_EQ(error, c.error) << c.value;
    }
    EXPECT_EQ(HexPairToByte('f', 'F'), 0xFF);
    EXPECT_EQ(HexPairToByte('z', '9'), 0x09);
    EXPECT_EQ(TrimSpaces("  a b\t "), "a b\t");
    EXPECT_EQ(TrimSpaces("   "), "");
}

}  // namespace
