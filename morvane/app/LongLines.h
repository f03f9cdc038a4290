#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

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

// Cuts each line longer than kLongLine to its first kLongLine characters
// (never inside a surrogate pair) followed by "…", for a cell that shows
// the text but cannot show such a line anyway.
std::u16string Cut(std::u16string_view text);

// Turns each '\n' of the text into `lineBreak` or `blockBreak`: a line goes
// on in the block of the line before it while that block stays within
// `blockChars` characters, else it starts a new block. So a short text stays
// one block and no block is longer than `blockChars` unless one line alone is.
void SeparateBlocks(std::span<char16_t> text, size_t blockChars, char16_t lineBreak,
                    char16_t blockBreak);
}  // namespace LongLines
