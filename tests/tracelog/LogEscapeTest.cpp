/*
 * Tests AppendEscaped, which appends bytes for a log line. Printable ASCII and whole valid UTF-8
 * sequences are kept, and a backslash is doubled. Every other byte becomes \xHH in upper-case hex.
 * The cases cover control bytes, overlong forms, surrogates, code points above U+10FFFF, cut-short
 * sequences and stray continuation bytes.
 */
#include <gtest/gtest.h>

#include <string>

#include "tracelog/LogEscape.h"

namespace {

std::string Escaped(const std::string& bytes)
{
    std::string out;
    // AppendEscaped takes unsigned bytes, so the string's chars are passed through a cast.
    AppendEscaped(out, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return out;
}

TEST(LogEscape, KeepsPrintableTextAndEscapesTheRest)
{
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"", ""},
        {"U1 5", "U1 5"},
        {"<A \"x\"> {} $[];", "<A \"x\"> {} $[];"},
        {"back\\slash", "back\\\\slash"},
        {"tab\there", "tab\\x09here"},
        {"line\r\nend", "line\\x0D\\x0Aend"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"\x7F\x1B", "\\x7F\\x1B"},
        {"\xE4\xBD\xA0", "\xE4\xBD\xA0"},                  // 你, its last byte is 0xA0
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},        // été
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},          // four bytes
        {"\xA0", "\\xA0"},                                 // stray continuation byte
        {"\x85 x", "\\x85 x"},
        {"\xE4\xBD", "\\xE4\\xBD"},                        // cut short at the end
        {"\xE4\xBDx", "\\xE4\\xBDx"},                      // cut short in the middle
        {"\xC0\x80", "\\xC0\\x80"},                        // overlong
        {"\xE0\x80\x80", "\\xE0\\x80\\x80"},               // overlong
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},               // surrogate
        {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},      // above U+10FFFF
        {"\xFF\xFE", "\\xFF\\xFE"},
        {"\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09", ""},  // filled below
    };
    // A string built from a plain literal stops at the first zero byte, so these ten bytes get an
    // explicit length; 0x41 stays "A", while 0xFF and 0x9A form no UTF-8 and are escaped.
    cases[20].in = std::string("\x00\x01\x41\xFF\x9A\x00\x00\x00\x0A\x01", 10);  // a header
    cases[20].out = "\\x00\\x01A\\xFF\\x9A\\x00\\x00\\x00\\x0A\\x01";
    for (const Case& c : cases)
        EXPECT_EQ(Escaped(c.in), c.out) << c.in;
}

TEST(LogEscape, EveryByteGivesOneLineWithoutTabs)
{
    std::string all;
    // In byte order no lead byte is followed by a continuation byte, so every byte from 0x80 up is
    // escaped and the output must be printable ASCII only.
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const std::string out = Escaped(all);
    EXPECT_EQ(out.find('\n'), std::string::npos);
    EXPECT_EQ(out.find('\r'), std::string::npos);
    EXPECT_EQ(out.find('\t'), std::string::npos);
    EXPECT_EQ(out.find('\0'), std::string::npos);
    for (unsigned char c : out)
        EXPECT_TRUE(c >= 0x20 && c < 0x7F) << int(c) << ": no byte of 0x80 and above forms UTF-8 alone";
}

TEST(LogEscape, NullDataAppendsNothing)
{
    std::string out = "kept";
    // Null data with a count of 10 must leave the string as it was.
    AppendEscaped(out, nullptr, 10);
    EXPECT_EQ(out, "kept");
}

}  // namespace
