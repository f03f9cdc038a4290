#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A node caption longer than the tree can show (a value node holding an
// array of many values) is shown cut, with a sign that it is cut: its first
// whole values, then "…" and, for values, how many there are:
//   "U4  0 1 2 …（共 100000 个值）"; the values themselves are kept whole.
// Stateless; any thread.

// The end that marks a cut caption; valueCount 0 gives "…" alone.
std::string CutCaptionEnd(std::size_t valueCount);

// The caption as shown when only its first `room` bytes fit before the end
// mark: unchanged when it fits whole, otherwise cut back to the last blank
// within room (a value is shown whole or not at all; without a blank, at
// room) and ended with one blank and CutCaptionEnd.
std::string CutCaption(std::string_view caption, std::size_t room, std::size_t valueCount);
