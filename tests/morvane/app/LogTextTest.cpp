#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "morvane/app/LogText.h"

namespace {

std::string Joined(const LogText::Part& part)
{
    std::string text;
    for (const LogText::Piece& piece : part)
        text += piece.View();
    return text;
}

std::string All(const LogText& text)
{
    return Joined(text.Take(0, text.Units()));
}

// A shared buffer holding the copy text of `shown`.
std::shared_ptr<const std::string> Buffer(std::u16string_view shown)
{
    return std::make_shared<const std::string>(LogText::Plain(shown));
}

TEST(LogText, PlainIsWhatTheCopyOfThePaneReads)
{
    const struct
    {
        std::u16string shown;
        std::string plain;
    } cases[] = {
        {u"abc", "abc"},
        {u"a\u2028b\u2029c\rd", "a\nb\nc\nd"},
        {u"no\u00A0break", "no break"},
        {u"中文", "\xE4\xB8\xAD\xE6\x96\x87"},
        {u"\U0001F600!", "\xF0\x9F\x98\x80!"},
        {std::u16string(u"x") + char16_t(0xD83D) + u"y" + char16_t(0xDE00),
         "x\xEF\xBF\xBDy\xEF\xBF\xBD"},
        {u"", ""},
    };
    for (const auto& c : cases) {
        const std::string plain = LogText::Plain(c.shown);
        EXPECT_EQ(plain, c.plain);
        // One unit of the pane, one unit of the copy.
        EXPECT_EQ(LogText::UnitsOf(plain), c.shown.size());
    }
}

TEST(LogText, UnitsAreCountedOverWholeSequences)
{
    const std::string text = "a\xE4\xB8\xAD\xF0\x9F\x98\x80z";  // a, 中, U+1F600, z
    const struct
    {
        size_t units;
        size_t bytes;
    } cases[] = {{0, 0}, {1, 1}, {2, 4}, {3, 4}, {4, 8}, {5, 9}, {9, 9}};
    for (const auto& c : cases)
        EXPECT_EQ(LogText::BytesOfUnits(text, c.units), c.bytes) << c.units;
    EXPECT_EQ(LogText::UnitsOf(text), 5u);
}

// The text follows every change as a string of the pane's units would, and
// a part of it reads as that part of the string; random changes of every
// kind, on texts with characters of every width.
TEST(LogText, FollowsEveryChangeAsThePaneDoes)
{
    const std::u16string alphabet[] = {u"a", u" ", u"\u2028", u"\u2029", u"中", u"\U0001F600",
                                       u"\u00A0", u"xyz"};
    std::mt19937 random(29);
    const auto pick = [&](size_t below) {
        return below == 0 ? size_t{0} : static_cast<size_t>(random() % below);
    };
    const auto someText = [&](size_t most) {
        std::u16string text;
        for (size_t n = pick(most + 1); n > 0; --n)
            text += alphabet[pick(std::size(alphabet))];
        return text;
    };
    // A position of the reference not inside a surrogate pair.
    const auto whole = [](const std::u16string& text, size_t at) {
        return at == 0 || at >= text.size() || !(text[at] >= 0xDC00 && text[at] <= 0xDFFF);
    };

    LogText text;
    std::u16string reference;
    // Fills in up to `most` units of the first part not read yet, from the
    // reference, never ending inside a pair.
    const auto fill = [&](size_t most) {
        const LogText::Unread unread = text.FirstUnread(0, text.Units());
        if (unread.units == 0)
            return false;
        size_t end = unread.position + std::min(unread.units, most);
        while (!whole(reference, end))
            ++end;
        const size_t units = end - unread.position;
        EXPECT_TRUE(text.Replace(unread.position, units,
                                 LogText::Plain(reference.substr(unread.position, units))));
        return true;
    };
    const auto fillAll = [&] {
        while (fill(1000)) {
        }
        EXPECT_FALSE(text.HasUnread());
    };
    for (int step = 0; step < 4000; ++step) {
        size_t at = pick(reference.size() + 1);
        while (!whole(reference, at))
            --at;
        switch (pick(6)) {
        case 4: {  // put back by an undo, read later
            const std::u16string added = someText(200);
            text.InsertUnread(at, added.size());
            reference.insert(at, added);
            break;
        }
        case 5:
            fill(1 + pick(60));
            break;
        case 0: {  // an entry's slice, from a shared buffer
            const std::u16string added = someText(300);
            text.Insert(at, Buffer(added), 0, LogText::Plain(added).size(), added.size());
            reference.insert(at, added);
            break;
        }
        case 1: {  // a short entry or typing
            const std::u16string added = someText(5);
            text.Insert(at, LogText::Plain(added));
            reference.insert(at, added);
            break;
        }
        default: {  // the user's change
            size_t end = std::min(reference.size(), at + pick(40));
            while (!whole(reference, end))
                ++end;
            const std::u16string added = someText(3);
            ASSERT_TRUE(text.Replace(at, end - at, LogText::Plain(added))) << step;
            reference.replace(at, end - at, added);
            break;
        }
        }
        ASSERT_EQ(text.Units(), reference.size()) << step;
        if (step % 50 == 0) {
            fillAll();
            ASSERT_EQ(All(text), LogText::Plain(reference)) << step;
            size_t start = pick(reference.size() + 1);
            while (!whole(reference, start))
                --start;
            size_t end = start + pick(reference.size() - start + 1);
            while (!whole(reference, end))
                ++end;
            EXPECT_EQ(Joined(text.Take(start, end)),
                      LogText::Plain(reference.substr(start, end - start)))
                << step;
        }
    }
    fillAll();
    EXPECT_EQ(All(text), LogText::Plain(reference));
}

// A part taken stays as it was: the text goes on changing, growing the
// very buffer the part came from included, and the text itself goes.
TEST(LogText, APartStaysAsTaken)
{
    auto text = std::make_unique<LogText>();
    text->Insert(0, "first");
    text->Insert(text->Units(), "\nsecond");
    const std::u16string entry = u"\n<A[3] abc >";
    text->Insert(text->Units(), Buffer(entry), 0, LogText::Plain(entry).size(), entry.size());
    const LogText::Part part = text->Take(0, text->Units());
    const LogText::Part middle = text->Take(2, 9);
    ASSERT_EQ(Joined(part), "first\nsecond\n<A[3] abc >");
    EXPECT_EQ(LogText::Bytes(part), Joined(part).size());

    text->Insert(text->Units(), " typed");          // after the shared entry
    text->Insert(5, " typed");                      // into the copied short text
    ASSERT_TRUE(text->Replace(0, 3, ""));            // a deletion
    ASSERT_TRUE(text->Replace(0, text->Units(), "all new"));
    text.reset();
    EXPECT_EQ(Joined(part), "first\nsecond\n<A[3] abc >");
    EXPECT_EQ(Joined(middle), "rst\nsec");
}

TEST(LogText, RefusesARangeItDoesNotHold)
{
    LogText text;
    text.Insert(0, "ab\xF0\x9F\x98\x80" "cd");  // a, b, U+1F600, c, d: 6 units
    const struct
    {
        size_t position;
        size_t removed;
    } refused[] = {{7, 0}, {6, 1}, {0, 7}, {3, 1}, {2, 1}};
    for (const auto& r : refused) {
        EXPECT_FALSE(text.Replace(r.position, r.removed, "x")) << r.position << "+" << r.removed;
        EXPECT_EQ(All(text), "ab\xF0\x9F\x98\x80" "cd");
    }
    EXPECT_TRUE(text.Replace(2, 2, "-"));
    EXPECT_EQ(All(text), "ab-cd");
    EXPECT_EQ(Joined(text.Take(4, 99)), "d");
    EXPECT_TRUE(text.Take(9, 3).empty());
}

// Typing and short entries grow a few buffers, not a piece each: the
// pieces of a long log stay few, and so does the work of taking it.
TEST(LogText, ShortTextsShareBuffers)
{
    LogText text;
    for (int i = 0; i < 20000; ++i)
        text.Insert(text.Units(), "2026/01/02  03:04:05.006  S1F1  R\n<L[0] \n>\n.\n");
    const LogText::Part part = text.Take(0, text.Units());
    EXPECT_LT(part.size(), 40u);
    EXPECT_EQ(LogText::Bytes(part), text.Units());
}

}  // namespace
