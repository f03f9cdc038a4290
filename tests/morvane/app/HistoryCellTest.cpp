// What a history cell reads of a message's display text: its first lines,
// each cut before a character of its own encoding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "morvane/app/HistoryCell.h"
#include "tests/support/RepeatedText.h"

namespace {

const std::string kEmoji = "\xF0\x9F\x98\x80";  // U+1F600, four bytes in UTF-8
const std::string kGbkHello = "\xC4\xE3\xBA\xC3";  // 你好 in GBK
const std::string kUtf8Hello = "\xE4\xBD\xA0\xE5\xA5\xBD";  // 你好 in UTF-8

// A display text of `count` lines "\t<U4[1] i >", CR LF between them.
std::string ShortLines(size_t count)
{
    std::string text = "<L[" + std::to_string(count) + "] ";
    for (size_t i = 0; i < count; ++i)
        text += "\r\n\t<U4[1] " + std::to_string(i) + " >";
    return text + "\r\n>";
}

struct ExpectedLine
{
    std::string bytes;
    bool utf8;
    bool cut;
};

// The shapes of large messages, and what of each the cell reads.
TEST(HistoryCell, ReadsOnlyTheLinesItShows)
{
    const std::string longX = "<A[8000000] " + std::string(8000000, 'x') + " >";
    const std::string blanks = "<B[2000000]" + Repeat(" 0x1F", 2000000) + " >";
    // An odd number of ASCII bytes before the characters of two or four bytes.
    const std::string gbkLine = "<A[2000001] a" + Repeat(kGbkHello, 500000) + " >";
    const std::string emojiLine = "<A[4000001] a" + Repeat(kEmoji, 1000000) + " >";
    // UTF-8 at its start, but not as a whole: the line reads as GBK.
    const std::string utf8Start = "<A[12005] a" + Repeat(kUtf8Hello, 2000) + kGbkHello + " >";
    const std::string gbkLines = "<L[3] \r\n\t<A[4] " + kGbkHello + " >\r\n\t<A[6] " + kUtf8Hello +
                                 " >\r\n\t<A[4] " + kGbkHello + " >\r\n>";
    const size_t kBytes = HistoryCell::kLineBytes;
    struct Case
    {
        const char* what;
        std::string display;
        std::vector<ExpectedLine> lines;  // empty: see `first` and `count`
        size_t count;
        bool more;
    };
    std::vector<ExpectedLine> manyLines = {{"<L[300000] ", true, false}};
    for (size_t i = 0; i + 1 < HistoryCell::kLines; ++i)
        manyLines.push_back({"\t<U4[1] " + std::to_string(i) + " >", true, false});
    const std::vector<Case> cases = {
        {"empty", "", {}, 0, false},
        {"one short line", "<U4[1] 7 >", {{"<U4[1] 7 >", true, false}}, 1, false},
        {"many short lines", ShortLines(300000), manyLines, HistoryCell::kLines, true},
        {"exactly the lines shown", ShortLines(HistoryCell::kLines - 2), {},
         HistoryCell::kLines, false},
        {"one long line without blanks", longX, {{longX.substr(0, kBytes), true, true}}, 1, false},
        {"one long line with blanks", blanks, {{blanks.substr(0, kBytes), true, true}}, 1, false},
        {"a long GBK line, cut between characters",
         gbkLine, {{gbkLine.substr(0, 13 + (kBytes - 13) / 2 * 2), false, true}}, 1, false},
        {"a long line outside the BMP, cut between characters",
         emojiLine, {{emojiLine.substr(0, 13 + (kBytes - 13) / 4 * 4), true, true}}, 1, false},
        {"a long line that is UTF-8 only at its start",
         utf8Start, {{utf8Start.substr(0, 11 + (kBytes - 11) / 2 * 2), false, true}}, 1, false},
        {"GBK and UTF-8 lines, each its own",
         gbkLines,
         {{"<L[3] ", true, false},
          {"\t<A[4] " + kGbkHello + " >", false, false},
          {"\t<A[6] " + kUtf8Hello + " >", true, false},
          {"\t<A[4] " + kGbkHello + " >", false, false},
          {">", true, false}},
         5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HistoryCell::Cut cut = HistoryCell::Lines(c.display);
        EXPECT_EQ(cut.lines.size(), c.count);
        EXPECT_EQ(cut.more, c.more);
        for (size_t i = 0; i < c.lines.size() && i < cut.lines.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(cut.lines[i].bytes, c.lines[i].bytes);
            EXPECT_EQ(cut.lines[i].utf8, c.lines[i].utf8);
            EXPECT_EQ(cut.lines[i].cut, c.lines[i].cut);
        }
        size_t bytes = 0;
        for (const HistoryCell::Line& line : cut.lines) {
            EXPECT_LE(line.bytes.size(), kBytes);
            EXPECT_EQ(line.bytes.find('\r'), std::string_view::npos);
            bytes += line.bytes.size();
        }
        EXPECT_LE(bytes, HistoryCell::kLines * kBytes);
    }
}

}  // namespace
