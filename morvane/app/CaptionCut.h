#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A node caption longer than the tree can show (a value node holding an
// array of many values) is shown cut, with a sign that it is cut: its first
// whole values, then "…" and, for values, how many there are:
//   "U4  0 1 2 …（共 100000 个值）"; the values themselves are kept whole.
// A cut never ends inside a character: not inside a UTF-8 sequence, nor
// between the two bytes of a GBK character.
// Stateless; any thread.

// The end that marks a cut caption; valueCount 0 gives "…" alone.
std::string CutCaptionEnd(std::size_t valueCount);

// The caption as shown when only its first `room` bytes fit before the end
// mark: unchanged when it fits whole, otherwise cut and ended with one blank
// and CutCaptionEnd. A caption of values is cut back to the last blank
// within room (a value is shown whole or not at all); a text, and values
// without a blank, at the last whole character within room. The caption is
// display text: UTF-8.
std::string CutCaption(std::string_view caption, std::size_t room, std::size_t valueCount);

// The same for the start of a caption that is cut whatever its size: the
// end mark always follows.
std::string EndCutCaption(std::string_view start, std::size_t room, std::size_t valueCount);

// Where the longest start of `text` of at most `room` bytes ends, so that it
// ends on a whole character as the display reads the text: each line as
// UTF-8 when it is UTF-8, else as GBK (DisplayEncoding.h). `lineUtf8`, when
// given, tells how the line the end falls in reads; a start of that line
// must be read the same way, whatever its own bytes would say.
std::size_t WholeCharactersEnd(std::string_view text, std::size_t room,
                               bool* lineUtf8 = nullptr);
