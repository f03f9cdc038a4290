#include "common/ListQuoting.h"
#include "common/ListScan.h"
#include "common/QuotedMeasure.h"
#include "common/TextBlock.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every length of a last block, a special character at every place, read
// from the middle of a longer text: the answers are those of a byte loop.
TEST(TextBlock, MasksMatchAByteLoopForEveryLengthAndPlace)
{
    const std::string specials = "{}\\\"]$;[ \t\n\v\f\r";
    for (std::size_t length = 1; length <= 2 * common::TextBlock::kSize; ++length) {
        for (std::size_t place = 0; place < length; ++place) {
            for (const char special : specials + std::string(1, '\0')) {
                std::string text(length + 8, 'x');
                text[4 + place] = special;
                const std::string_view element = std::string_view(text).substr(4, length);
                for (std::size_t at = 0; at < length; at += common::TextBlock::kSize) {
                    const common::TextBlock block(element, at);
                    unsigned braces = 0;
                    unsigned quotes = 0;
                    unsigned needing = 0;
                    for (std::size_t i = at; i < length && i < at + common::TextBlock::kSize; ++i) {
                        const char c = element[i];
                        const unsigned bit = 1u << (i - at);
                        braces |= c == '{' || c == '}' ? bit : 0;
                        quotes |= c == '"' ? bit : 0;
                        needing |= (c >= '\t' && c <= '\r') || c == ' ' || c == '$' || c == ';' ||
                                           c == '['
                                       ? bit
                                       : 0;
                    }
                    const std::string what = "length " + std::to_string(length) + " place " +
                                             std::to_string(place) + " char " +
                                             std::to_string(static_cast<int>(special));
                    EXPECT_EQ(block.Braces(), braces) << what;
                    EXPECT_EQ(block.Equal('"'), quotes) << what;
                    EXPECT_EQ(block.NeedingBraces(), needing) << what;
                    const bool inBlock = place >= at && place < at + common::TextBlock::kSize;
                    EXPECT_EQ(block.Any('\0'), special == '\0' && inBlock) << what;
                    EXPECT_EQ(block.MayMatter(), inBlock) << what;
                }
            }
        }
    }
}

// A short element is measured from one block; the same text followed by
// plain bytes is measured block by block. Both must give the same flags,
// and the quoted form must be what those flags write. A block that says
// no byte may matter is written as it stands. (A backslash is left out:
// the bytes after it change its meaning, and both read it alike.)
void ExpectMeasuredAsWhenLonger(const std::string& element, int& plain)
{
    const std::string longer = element + std::string(common::TextBlock::kSize, 'a');
    const int flags = common::MeasureQuoted(longer).flags;
    EXPECT_EQ(common::MeasureQuoted(element).flags, flags) << element;
    std::string quoted;
    common::AppendQuoted(element, quoted);
    std::string expected(common::QuotedSize(element, flags), '\0');
    EXPECT_EQ(common::WriteQuoted(element, flags, expected.data()), expected.data() + expected.size())
        << element;
    EXPECT_EQ(quoted, expected) << element;
    if (!common::TextBlock(element, 0).MayMatter()) {
        ++plain;
        EXPECT_EQ(flags, 0) << element;
        EXPECT_EQ(quoted, element);
    }
}

TEST(TextBlock, OneBlockMeasuresAsALongerElementDoes)
{
    int plain = 0;
    for (int c = 0; c < 256; ++c) {
        if (c == '\\')
            continue;
        for (std::size_t length = 1; length <= common::TextBlock::kSize; ++length) {
            for (std::size_t place = 0; place < length; ++place) {
                std::string element(length, 'a');
                element[place] = static_cast<char>(c);
                ExpectMeasuredAsWhenLonger(element, plain);
            }
        }
    }
    // Letters, digits and most punctuation are plain.
    EXPECT_GT(plain, 200 * 136);
    plain = 0;

    // Two special characters, in either order, at every pair of places.
    const std::string specials = std::string("{}\"]$;[ \t") + '\0';
    for (const char first : specials) {
        for (const char second : specials) {
            for (std::size_t length = 2; length <= common::TextBlock::kSize; ++length) {
                for (std::size_t i = 0; i < length; ++i) {
                    for (std::size_t j = i + 1; j < length; ++j) {
                        std::string element(length, 'a');
                        element[i] = first;
                        element[j] = second;
                        ExpectMeasuredAsWhenLonger(element, plain);
                    }
                }
            }
        }
    }
    // Each of them may matter, so no pair is plain.
    EXPECT_EQ(plain, 0);
}

TEST(ListScan, FindStopMatchesAByteLoop)
{
    const std::string stops = "{}\\\" \t\n\v\f\r";
    for (const unsigned char form : {common::kBareStops, common::kQuotedStops, common::kBracedStops}) {
        for (std::size_t length = 1; length <= 40; ++length) {
            for (std::size_t place = 0; place <= length; ++place) {
                for (const char stop : stops + std::string(1, '\0')) {
                    std::string text(length, 'a');
                    if (place < length)
                        text[place] = stop;
                    for (std::size_t from = 0; from <= length; from += 3) {
                        std::size_t expected = from;
                        while (expected < length && !common::IsStop(text[expected], form))
                            ++expected;
                        EXPECT_EQ(common::FindStop(text, from, form), expected)
                            << "form " << int(form) << " length " << length << " place " << place;
                    }
                }
            }
        }
    }
}

}  // namespace
