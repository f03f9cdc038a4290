#include "common/ListScan.h"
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
                    EXPECT_EQ(block.Any('\0'), special == '\0' && place >= at &&
                                                   place < at + common::TextBlock::kSize)
                        << what;
                }
            }
        }
    }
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
