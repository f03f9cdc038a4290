#pragma once

// Which bytes of a text the display reads as UTF-8 and which as GBK. Texts
// are bytes; they are shown as UTF-8, and bytes that are not UTF-8 as GBK
// (files and peers from a Chinese Windows). The choice is made for each
// line: one message may hold a UTF-8 text and a GBK text, each value on a
// line of its own, and each must read right. Stateless; any thread.

#include <string_view>
#include <vector>

// Whether the bytes are well-formed UTF-8 (no overlong form, no surrogate,
// nothing beyond U+10FFFF).
bool IsUtf8(std::string_view bytes);

// A piece of the text, read in one encoding.
struct EncodingRun
{
    std::string_view bytes;  // whole lines, each with its line feed
    bool utf8;               // false: read as GBK
};

// The text in runs of whole lines: the UTF-8 lines next to each other make
// one run, each other line a run of its own. A text that is UTF-8 is one
// run; the empty text none.
std::vector<EncodingRun> EncodingRuns(std::string_view bytes);
