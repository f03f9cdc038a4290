#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "morvane/app/CaptionCut.h"
#include "morvane/app/DisplayEncoding.h"

TEST(CaptionCut, ACaptionThatFitsStaysWhole)
{
    EXPECT_EQ(CutCaption("U4  1 2 3", 9, 3), "U4  1 2 3");
    EXPECT_EQ(CutCaption("U4  1 2 3", 100, 3), "U4  1 2 3");
    EXPECT_EQ(CutCaption("", 0, 0), "");
}

// A cut caption shows whole values only and ends with the mark and the
// number of values.
TEST(CaptionCut, ACutCaptionEndsWithTheMarkAndTheCount)
{
    struct Case
    {
        std::string caption;
        size_t room;
        size_t count;
        std::string shown;
    };
    const Case cases[] = {
        {"U4  10 20 30", 9, 3, "U4  10 20 …（共 3 个值）"},   // room ends in a value
        {"U4  10 20 30", 10, 3, "U4  10 20 …（共 3 个值）"},  // room ends at a blank
        {"U4  10 20 30", 8, 3, "U4  10 …（共 3 个值）"},
        {"U4  10 20 30", 4, 3, "U4 …（共 3 个值）"},
        {"U4  10 20 30", 2, 3, "U4 …（共 3 个值）"},
        {"\"abcdefgh\"", 4, 0, "\"abc …"},  // no blank: cut at room
        {"U4  10 20 30", 0, 3, " …（共 3 个值）"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CutCaption(c.caption, c.room, c.count), c.shown) << c.caption << " " << c.room;
    EXPECT_EQ(CutCaptionEnd(100000), "…（共 100000 个值）");
    EXPECT_EQ(CutCaptionEnd(0), "…");
}

namespace {

// A text made of characters whose bytes are known, and where each begins.
struct Characters
{
    std::string text;
    std::vector<size_t> starts;  // of every character, and the end

    Characters& Ascii(const std::string& characters)
    {
        for (const char c : characters)
            Add(std::string(1, c));
        return *this;
    }
    Characters& Add(const std::string& character, int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            starts.push_back(text.size());
            text += character;
        }
        return *this;
    }
    std::vector<size_t> Boundaries() const
    {
        std::vector<size_t> all = starts;
        all.push_back(text.size());
        return all;
    }
};

const std::string kGrin = "\xf0\x9f\x98\x80";   // U+1F600, four bytes
const std::string kZhong = "\xe4\xb8\xad";     // 中 in UTF-8
const std::string kGbkZhong = "\xd6\xd0";      // 中 in GBK
const std::string kGbkAt = "\x81\x40";         // a GBK character whose second byte is '@'

struct WholeCase
{
    const char* name;
    Characters characters;
    bool lastLineUtf8;  // of the line the cuts fall in (all in one line here)
};

std::vector<WholeCase> WholeCases()
{
    return {
        {"outside the BMP", Characters().Ascii("A \"").Add(kGrin, 9).Ascii("\""), true},
        {"UTF-8 CJK", Characters().Add(kZhong, 7).Ascii("x").Add(kZhong, 3), true},
        {"GBK", Characters().Add(kGbkZhong, 6).Ascii("ab").Add(kGbkZhong, 3), false},
        {"GBK with ASCII second bytes", Characters().Add(kGbkAt, 5).Ascii("@").Add(kGbkAt, 2), false},
    };
}

}  // namespace

// Wherever room ends, the cut ends on the last whole character within it,
// as the display reads the line: UTF-8 where the line is UTF-8, else GBK.
TEST(CaptionCut, ACutEndsOnTheLastWholeCharacterWithinRoom)
{
    for (const WholeCase& c : WholeCases()) {
        const std::vector<size_t> boundaries = c.characters.Boundaries();
        const std::string& text = c.characters.text;
        for (size_t room = 0; room <= text.size() + 2; ++room) {
            size_t expected = 0;
            for (size_t boundary : boundaries) {
                if (boundary <= room)
                    expected = boundary;
            }
            bool utf8 = !c.lastLineUtf8;
            EXPECT_EQ(WholeCharactersEnd(text, room, &utf8), expected) << c.name << " room " << room;
            if (room < text.size()) {
                EXPECT_EQ(utf8, c.lastLineUtf8) << c.name << " room " << room;
            }
        }
    }
    // Each line reads on its own: a UTF-8 line before a GBK one, and after.
    const std::string lines = kZhong + kZhong + "\r\n" + kGbkZhong + kGbkZhong + "\r\n" + kZhong;
    bool utf8 = false;
    EXPECT_EQ(WholeCharactersEnd(lines, 4, &utf8), 3u);
    EXPECT_TRUE(utf8);
    EXPECT_EQ(WholeCharactersEnd(lines, 8 + 3, &utf8), 8u + 2);
    EXPECT_FALSE(utf8);
    EXPECT_EQ(WholeCharactersEnd(lines, 14 + 2, &utf8), 14u);
    EXPECT_TRUE(utf8);
}

// A caption cut without a blank to cut at ends on a whole character: never
// half of one outside the BMP, nor part of a CJK one.
TEST(CaptionCut, ACutCaptionNeverEndsInsideACharacter)
{
    const std::string captions[] = {
        "A \"" + std::string() + kGrin + kGrin + kGrin + kGrin + kGrin + "\"",
        "A \"" + kZhong + kZhong + kZhong + kZhong + kZhong + kZhong + "\"",
        "A \"x" + kGrin + kZhong + kGrin + kZhong + kGrin + "\"",
    };
    const std::string mark = " " + CutCaptionEnd(0);
    for (const std::string& caption : captions) {
        for (size_t room = 0; room < caption.size(); ++room) {
            const std::string shown = CutCaption(caption, room, 0);
            ASSERT_GE(shown.size(), mark.size());
            ASSERT_EQ(shown.substr(shown.size() - mark.size()), mark) << caption << " " << room;
            const std::string start = shown.substr(0, shown.size() - mark.size());
            EXPECT_LE(start.size(), room) << caption << " " << room;
            EXPECT_EQ(caption.substr(0, start.size()), start) << room;
            EXPECT_TRUE(IsUtf8(start)) << caption << " room " << room;
        }
    }
}
