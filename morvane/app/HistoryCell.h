#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "morvane/app/LongLines.h"

// What a history row's SML cell shows of a message's display text: its
// start. A cell is laid out and drawn whole at every paint, and a message of
// megabytes has hundreds of thousands of lines, or one line of millions of
// characters; the log holds the whole text. No state; any thread.
//
// The cell holds at most kLines lines and kChars characters; a line longer
// than kLineChars characters shows its first kLineChars and "…", and when
// lines are left out, a last line "…" says so.
namespace HistoryCell
{
inline constexpr size_t kLines = 100;
inline constexpr size_t kChars = 10000;
inline constexpr size_t kLineChars = LongLines::kLongLine;
// Bytes of a line that hold more than kLineChars characters, in UTF-8 (four
// bytes a character at most) and in GBK (two).
inline constexpr size_t kLineBytes = 4 * (kLineChars + 1);

// One line of the cell as bytes, before it is read as text.
struct Line
{
    std::string_view bytes;  // whole characters, without the line's CR LF
    bool utf8 = true;        // the whole line is UTF-8; else it reads as GBK
    bool cut = false;        // the line goes on after these bytes
};

// The lines a cell shows, read only as far as they are shown: at most kLines
// of them, each cut to kLineBytes bytes before a character of the line's own
// encoding. `more` when lines were left out.
struct Cut
{
    std::vector<Line> lines;
    bool more = false;
};
Cut Lines(std::string_view display);
}  // namespace HistoryCell
