#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "morvane/app/LongLines.h"
#include "morvane/app/SwitchSemiSML.h"

namespace {

std::vector<std::u16string> Lines(std::u16string_view text)
{
    std::vector<std::u16string> lines;
    for (size_t start = 0;;) {
        const size_t end = std::min(text.find(u'\n', start), text.size());
        lines.emplace_back(text.substr(start, end - start));
        if (end == text.size())
            return lines;
        start = end + 1;
    }
}

size_t Indent(std::u16string_view line)
{
    return std::min(line.find_first_not_of(u'\t'), line.size());
}

// Joins the pieces of one broken line: each piece after the first without
// the indent one tab deeper that Break put in front of it.
std::u16string Joined(const std::vector<std::u16string>& pieces)
{
    const size_t indent = Indent(pieces.front());
    std::u16string line = pieces.front();
    for (size_t i = 1; i < pieces.size(); ++i) {
        EXPECT_EQ(pieces[i].substr(0, indent + 1), std::u16string(indent + 1, u'\t'));
        line += pieces[i].substr(indent + 1);
    }
    return line;
}

std::u16string Ascii(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

// The received item text of a B item of `count` bytes and its display text.
std::u16string BinaryDisplay(int count, const std::string& around)
{
    std::string item = "B:" + std::to_string(count);
    static const char* const kHex = "0123456789ABCDEF";
    for (int i = 0; i < count; ++i)
        item += std::string(" 0x") + kHex[i / 16 % 16] + kHex[i % 16];
    std::string display = SmlDisplayText(around.empty() ? item : "L:2 {" + item + "} " + around);
    for (size_t at; (at = display.find("\r\n")) != std::string::npos;)
        display.replace(at, 2, "\n");
    return Ascii(display);
}

// A long line becomes lines of at most kPiece characters after the indent,
// each value whole on one of them, and joins back into the line itself; the
// lines around it and short lines stay as they were.
TEST(LongLines, BreakKeepsEveryCharacterInShortLines)
{
    const std::u16string surrogates = [] {
        std::u16string text;
        for (int i = 0; i < 1500; ++i)
            text += u"\U0001F600";
        return text;
    }();
    struct Case
    {
        const char* what;
        std::u16string line;  // the long line
        bool valuesWhole;     // broken before blanks only
    };
    const std::vector<Case> cases = {
        {"B item of a list", Lines(BinaryDisplay(5000, "{A x}"))[1], true},
        {"B item alone", BinaryDisplay(3000, ""), true},
        {"no blank at all", u"\t<A[2500] " + std::u16string(2500, u'a') + u" >", false},
        {"surrogate pairs without a blank", u"<A[6000] " + surrogates + u" >", false},
        {"blanks far apart", Ascii("\t\t<A[3] " + std::string(150, 'x') + " " +
                                   std::string(950, 'y') + " " + std::string(20, 'z') + " >"),
         false},
    };
    const std::u16string chinese = [] {
        std::u16string text;
        for (int i = 0; i < 600; ++i)
            text += u"中文";
        return text;
    }();
    const std::u16string surrogateWords = [] {
        std::u16string text;
        for (int i = 0; i < 400; ++i)
            text += u" a\U0001F600b";
        return text;
    }();
    const std::vector<Case> shapes = {
        {"Chinese without a blank", u"\t<A[3600] " + chinese + u" >", false},
        {"surrogate pairs between blanks", u"<A[2800]" + surrogateWords + u" >", true},
        {"a blank at each piece's limit",
         [] {
             std::u16string line;
             while (line.size() <= 3 * LongLines::kLongLine)
                 line += u" " + std::u16string(LongLines::kPiece - 1, u'x');
             return line;
         }(),
         true},
        {"just over the bound", std::u16string(LongLines::kLongLine + 1, u'y'), false},
        {"deep indent", std::u16string(6, u'\t') + BinaryDisplay(2000, ""), true},
    };
    std::vector<Case> all = cases;
    all.insert(all.end(), shapes.begin(), shapes.end());
    for (const Case& c : all) {
        SCOPED_TRACE(c.what);
        ASSERT_GT(c.line.size(), LongLines::kLongLine);
        const std::u16string text = u"first\n" + c.line + u"\n\t>";
        const std::vector<std::u16string> lines = Lines(LongLines::Break(text));
        ASSERT_GT(lines.size(), 3u);
        EXPECT_EQ(lines.front(), u"first");
        EXPECT_EQ(lines.back(), u"\t>");
        const std::vector<std::u16string> pieces(lines.begin() + 1, lines.end() - 1);
        EXPECT_EQ(Joined(pieces), c.line);
        const size_t indent = Indent(c.line);
        for (size_t i = 0; i < pieces.size(); ++i) {
            const std::u16string& piece = pieces[i];
            const size_t deeper = i == 0 ? indent : indent + 1;
            EXPECT_LE(piece.size(), deeper + LongLines::kPiece) << i;
            EXPECT_GT(piece.size(), deeper) << i;
            const char16_t first = piece[deeper];
            EXPECT_FALSE(first >= 0xDC00 && first <= 0xDFFF) << "a surrogate pair split at " << i;
            if (c.valuesWhole && i > 0) {
                EXPECT_EQ(first, u' ') << i;
            }
        }
    }

    // Lines up to the bound are kept as they are.
    const std::u16string shortLines =
        u"<L[2] \n\t<A[3] abc >\n\t" + std::u16string(LongLines::kLongLine - 1, u'v') + u"\n>";
    EXPECT_EQ(LongLines::Break(shortLines), shortLines);
    EXPECT_EQ(LongLines::Break(u""), u"");
}

// Each piece looks for its blank within itself only: a line of megabytes
// without a blank, where every piece once searched back to the line's
// start, breaks in a moment (the bound is generous; the benchmark times it).
TEST(LongLines, BreakingALineWithoutBlanksIsLinear)
{
    constexpr size_t kUnits = 4u << 20;
    const struct
    {
        const char* what;
        std::u16string line;
    } cases[] = {
        {"one letter", u"<A[4194304] " + std::u16string(kUnits, u'x') + u" >"},
        {"outside the BMP", [] {
             std::u16string line = u"<A[4194304] ";
             for (size_t i = 0; i < kUnits / 2; ++i)
                 line += u"\U0001F600";
             return line + u" >";
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto start = std::chrono::steady_clock::now();
        const std::u16string broken = LongLines::Break(c.line);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(took, std::chrono::seconds(5));
        const auto breaks = static_cast<size_t>(std::count(broken.begin(), broken.end(), u'\n'));
        EXPECT_GE(breaks, c.line.size() / LongLines::kPiece);
        EXPECT_LE(breaks, c.line.size() / (LongLines::kPiece - 1) + 1);
    }
}

// Each value of the display text is on the broken lines, in order.
TEST(LongLines, BrokenBinaryItemHoldsEveryByte)
{
    constexpr int kBytes = 100000;
    const std::u16string broken = LongLines::Break(BinaryDisplay(kBytes, ""));
    const std::vector<std::u16string> lines = Lines(broken);
    EXPECT_EQ(lines.size(), static_cast<size_t>(kBytes * 5 / 100) + 1);
    int next = 0;
    for (const std::u16string& line : lines) {
        for (size_t at = line.find(u"0x"); at != std::u16string::npos; at = line.find(u"0x", at + 1)) {
            static const char16_t* const kHex = u"0123456789ABCDEF";
            ASSERT_EQ(line.substr(at, 4),
                      (std::u16string{u'0', u'x', kHex[next / 16 % 16], kHex[next % 16]}));
            ++next;
        }
    }
    EXPECT_EQ(next, kBytes);
}

// Each line is measured on its own, in UTF-16 units: kLongLine of them is not
// long, one more is, a character outside the BMP counting two.
TEST(LongLines, HasLongLineCountsCharactersOfEachLine)
{
    const std::u16string exact(LongLines::kLongLine, u'a');
    EXPECT_FALSE(LongLines::HasLongLine(exact));
    EXPECT_FALSE(LongLines::HasLongLine(exact + u"\n" + exact));
    EXPECT_TRUE(LongLines::HasLongLine(u"short\n" + exact + u"b"));
    EXPECT_TRUE(LongLines::HasLongLine(u"\t" + exact.substr(1) + u"\U0001F600"));
    EXPECT_FALSE(LongLines::HasLongLine(u"short\nlines"));
    EXPECT_FALSE(LongLines::HasLongLine(u""));
}

// Slices taken one after another, whatever the budget of each, reach the
// end of any text: each takes at least one whole character and keeps every
// surrogate pair whole. A budget of one that ended a slice before a high
// surrogate once took nothing, for good.
TEST(LongLines, EverySliceTakesAWholeCharacterAtLeast)
{
    const std::u16string face = u"\U0001F600";
    const struct
    {
        const char* what;
        std::u16string text;
    } cases[] = {
        {"outside the BMP only", face + face + face + face + face},
        {"outside the BMP between line breaks", face + u"|" + face + face + u"#" + face + u"||"},
        {"letters and pairs", u"ab" + face + u"c" + face + u"de|f"},
        {"a lone high surrogate", std::u16string(u"a") + char16_t(0xD83D) + u"b" + face},
        {"a lone low surrogate first", std::u16string(1, char16_t(0xDE00)) + face + u"x"},
        {"ASCII", u"abc|def#ghij"},
    };
    const auto isHigh = [](char16_t c) { return c >= 0xD800 && c <= 0xDBFF; };
    const auto isLow = [](char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::u16string& text = c.text;
        for (size_t first = 0; first <= text.size(); ++first) {
            for (size_t most = 0; most <= text.size() + 1; ++most) {
                // The first slice takes `first` at most, each later one `most`.
                std::u16string joined;
                size_t from = 0;
                for (size_t budget = first; from < text.size(); budget = most) {
                    const size_t end = LongLines::SliceEnd(text, from, budget, u'|', u'#');
                    ASSERT_GT(end, from) << "from " << from << ", budget " << budget;
                    ASSERT_LE(end, text.size());
                    ASSERT_LE(end - from, std::max<size_t>(budget, 2));
                    const bool pairSplit = end < text.size() && isHigh(text[end - 1]) &&
                                           isLow(text[end]);
                    ASSERT_FALSE(pairSplit) << "at " << end;
                    joined += text.substr(from, end - from);
                    from = end;
                }
                EXPECT_EQ(joined, text);
            }
        }
    }

    // A slice ends after a break in its second half, where there is one.
    EXPECT_EQ(LongLines::SliceEnd(u"abcdef|ghij", 0, 10, u'|', u'#'), 7u);
    EXPECT_EQ(LongLines::SliceEnd(u"a|cdefghijk", 0, 10, u'|', u'#'), 10u);
    EXPECT_EQ(LongLines::SliceEnd(u"abc", 0, 3, u'|', u'#'), 3u);
}

TEST(LongLines, SeparateBlocksKeepsBlocksWithinTheBound)
{
    struct Case
    {
        std::u16string text;
        size_t blockChars;
        std::u16string expected;  // '|' a line break, '#' a block break
    };
    const std::vector<Case> cases = {
        {u"ab\ncd\nef", 100, u"ab|cd|ef"},
        {u"ab\ncd\nef", 5, u"ab|cd#ef"},
        {u"ab\ncd\nef", 4, u"ab#cd#ef"},
        {u"abcdefg\nh\ni", 4, u"abcdefg#h|i"},
        {u"\n\n", 1, u"|#"},
        {u"", 4, u""},
        {u"abc", 1, u"abc"},
    };
    for (const Case& c : cases) {
        std::u16string text = c.text;
        LongLines::SeparateBlocks(text, c.blockChars, u'|', u'#');
        EXPECT_EQ(text, c.expected) << c.blockChars;
    }
}

}  // namespace
