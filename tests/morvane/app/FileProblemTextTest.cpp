/*
 * Tests DroppedBlocksText, which reports dropped message blocks in a count line followed by one
 * line per block, giving its start line and reason. Past kNamedDroppedBlocks named lines it adds a
 * final line counting the rest. Blocks makes test blocks, and Lines splits the result on '\n' so
 * line counts and contents can be checked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "morvane/app/FileProblemText.h"

namespace {

using Reason = DroppedBlock::Reason;

// Blocks beginning at lines 1, 5, 9, ... with the reasons in turn.
std::vector<DroppedBlock> Blocks(size_t count)
{
    const Reason reasons[] = {Reason::BadBeginLine, Reason::NotEnded, Reason::RepeatedName};
    std::vector<DroppedBlock> blocks;
    for (size_t i = 0; i < count; ++i)
        blocks.push_back({4 * i + 1, reasons[i % 3]});
    return blocks;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // The text after the last '\n' is always pushed, so "a\nb" gives {"a","b"} and "" gives one
    // empty line.
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    lines.push_back(text.substr(start));
    return lines;
}

}  // namespace

TEST(DroppedBlocksText, NamesTheCountThenEachLineAndReason)
{
    EXPECT_EQ(DroppedBlocksText({}), "");
    EXPECT_EQ(DroppedBlocksText({{12, Reason::BadBeginLine}}),
              "有 1 个消息块无法读取，未载入：\n第 12 行起：开始行格式错误");
    EXPECT_EQ(DroppedBlocksText(Blocks(3)),
              "有 3 个消息块无法读取，未载入：\n"
              "第 1 行起：开始行格式错误\n"
              "第 5 行起：缺少“#end”\n"
              "第 9 行起：同组中已有同名消息");
}

// A box of hundreds of lines would not fit the screen: the first ones are
// named, then how many more there are.
TEST(DroppedBlocksText, NamesABoundedNumberOfLinesAndCountsTheRest)
{
    struct Case
    {
        size_t count;
        size_t named;
        std::string rest;  // the last line, when some are not named
    };
    const Case cases[] = {
        {kNamedDroppedBlocks - 1, kNamedDroppedBlocks - 1, ""},
        {kNamedDroppedBlocks, kNamedDroppedBlocks, ""},
        {kNamedDroppedBlocks + 1, kNamedDroppedBlocks, "……另有 1 个"},
        {1000, kNamedDroppedBlocks, "……另有 " + std::to_string(1000 - kNamedDroppedBlocks) + " 个"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        const std::vector<std::string> lines = Lines(DroppedBlocksText(Blocks(c.count)));
        // The count line, each named block, and a rest line only when some blocks go unnamed.
        ASSERT_EQ(lines.size(), 1 + c.named + (c.rest.empty() ? 0 : 1));
        EXPECT_EQ(lines.front(), "有 " + std::to_string(c.count) + " 个消息块无法读取，未载入：");
        const std::string lastNamed = "第 " + std::to_string(4 * (c.named - 1) + 1) + " 行起：";
        EXPECT_EQ(lines[c.named].substr(0, lastNamed.size()), lastNamed);
        if (!c.rest.empty()) {
            EXPECT_EQ(lines.back(), c.rest);
        }
    }
}
