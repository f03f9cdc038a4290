// Which lines of a text the display reads as UTF-8 and which as GBK.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "morvane/app/DisplayEncoding.h"

namespace {

TEST(DisplayEncoding, WellFormedUtf8)
{
    struct Case {
        std::string bytes;
        bool utf8;
    };
    const Case cases[] = {
        {"", true},
        {"S1F13 <A[1] x >\r\n", true},
        {"\xE4\xBD\xA0\xE5\xA5\xBD", true},           // 你好
        {"\xC2\x80 \xDF\xBF \xEF\xBF\xBF", true},     // U+0080, U+07FF, U+FFFF
        {"\xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF", true},  // U+1F600, U+10FFFF
        {"\xC4\xE3\xBA\xC3", false},                  // 你好 in GBK
        {"\xC0\x80", false},                          // overlong
        {"\xE0\x80\x80", false},                      // overlong
        {"\xF0\x80\x80\x80", false},                  // overlong
        {"\xED\xA0\x80", false},                      // a surrogate
        {"\xF4\x90\x80\x80", false},                  // beyond U+10FFFF
        {"\xF5\x80\x80\x80", false},
        {"\xE4\xBD", false},                          // cut short
        {"\xE4\x41\xA0", false},
        {"\x80", false},
        // past a run of ASCII longer than a word
        {"0123456789abcdefg\xE4\xBD\xA0 0123456789abcdefg", true},
        {"0123456789abcdefg\xC4\xE3 0123456789", false},
        {"0123456789abcdefghijklmnopqrstu\xE4\xBD", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsUtf8(c.bytes), c.utf8) << testing::PrintToString(c.bytes);
}

// Each line is read in its own encoding: UTF-8 lines stand together, every
// other line alone.
TEST(DisplayEncoding, RunsOfLines)
{
    const std::string utf8 = "\t<A[6] \xE4\xBD\xA0\xE5\xA5\xBD >\r\n";
    const std::string gbk = "\t<A[4] \xC4\xE3\xBA\xC3 >\r\n";
    struct Case {
        std::string text;
        std::vector<std::pair<std::string, bool>> runs;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"<L[1] \r\n" + utf8 + ">", {{"<L[1] \r\n" + utf8 + ">", true}}},
        {"<L[2] \r\n" + utf8 + gbk + ">",
         {{"<L[2] \r\n" + utf8, true}, {gbk, false}, {">", true}}},
        {gbk + gbk + utf8, {{gbk, false}, {gbk, false}, {utf8, true}}},
        {"\xC4\xE3", {{"\xC4\xE3", false}}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, bool>> runs;
        for (const EncodingRun& run : EncodingRuns(c.text))
            runs.emplace_back(std::string(run.bytes), run.utf8);
        EXPECT_EQ(runs, c.runs) << testing::PrintToString(c.text);
    }
}

}  // namespace
