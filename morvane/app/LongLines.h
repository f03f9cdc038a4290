#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

// Display texts (UTF-16, lines split by '\n') of messages whose items hold
// megabytes: the SML converter writes each item on one line, and a text pane
// lays out and draws such a line whole, seconds per paint and glyphs that no
// longer fit their coordinates. No state; any thread.
namespace LongLines
{
// Lines up to this many characters are left as they are.
inline constexpr size_t kLongLine = 1000;
// The width of the pieces a long line is broken into, after the indent.
inline constexpr size_t kPiece = 100;

// Breaks each line longer than kLongLine into lines of at most kPiece
// characters after their indent: the first keeps the line's own tabs, the
// others go one tab deeper. A line is broken before a blank where there is
// one (so each value stays whole on a line), else at kPiece characters, never
// inside a surrogate pair. Nothing is dropped: taking out each inserted '\n'
// with the tabs that follow it gives the text back.
std::u16string Break(std::u16string_view text);

// True when a line of the text is longer than kLongLine.
bool HasLongLine(std::u16string_view text);

// Break, the text handed piece by piece to `append` (a std::u16string_view
// each), so that the caller builds the result in a string of its own.
template <typename Append>
void BreakInto(std::u16string_view text, Append&& append);

// Where a slice of the text from `from` on ends when at most `most`
// characters are taken (a long text appended a slice at a time): after the
// last `lineBreak` or `blockBreak` in the slice's second half where there is
// one, else after `most` characters. Never inside a surrogate pair, and
// always at least one whole character past `from`, whatever `most` is (0
// too), so that slices taken one after another always reach the end.
size_t SliceEnd(std::u16string_view text, size_t from, size_t most, char16_t lineBreak,
                char16_t blockBreak);

// Turns each '\n' of the text into `lineBreak` or `blockBreak`: a line goes
// on in the block of the line before it while that block stays within
// `blockChars` characters, else it starts a new block. So a short text stays
// one block and no block is longer than `blockChars` unless one line alone is.
void SeparateBlocks(std::span<char16_t> text, size_t blockChars, char16_t lineBreak,
                    char16_t blockBreak);
}  // namespace LongLines

namespace LongLines::Detail
{
// Hands `hand` the pieces of one long line, with the line breaks and tabs
// between them.
void BreakLine(std::u16string_view line, void (*hand)(void*, std::u16string_view), void* to);
}  // namespace LongLines::Detail

template <typename Append>
void LongLines::BreakInto(std::u16string_view text, Append&& append)
{
    auto hand = [](void* to, std::u16string_view piece) {
        (*static_cast<std::remove_reference_t<Append>*>(to))(piece);
    };
    for (size_t start = 0;;) {
        const size_t found = text.find(u'\n', start);
        const size_t end = found == std::u16string_view::npos ? text.size() : found;
        const std::u16string_view line = text.substr(start, end - start);
        if (line.size() > kLongLine)
            Detail::BreakLine(line, hand, &append);
        else
            append(line);
        if (end == text.size())
            return;
        append(std::u16string_view(u"\n", 1));
        start = end + 1;
    }
}
