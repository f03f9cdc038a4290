#pragma once

// What quoting one element takes, measured before it is written: its flags,
// the length of its quoted form, and whether it holds a zero byte. A join
// measures every element it writes, most of them a few bytes long; inline,
// so that the measure stays in the caller's loop.

#include <cstddef>
#include <string_view>

#include "common/CopyBytes.h"
#include "common/ListQuoting.h"
#include "common/TextBlock.h"

namespace common {

// The quoting flags of one element (ELEM_*, ListQuoting.h), the length of
// its quoted form (QuotedSize), and whether it holds a zero byte (where a
// text read as a C string would end).
struct QuotedMeasure {
    int flags;
    std::size_t size;
    bool zero;
};

namespace detail {
// The measure from a backslash at or after `from` on, with the flags and
// brace level before `from`: a character at a time.
QuotedMeasure MeasureFrom(std::string_view element, std::size_t from, int flags, int level);
// The measure of an element longer than a block.
QuotedMeasure MeasureLong(std::string_view element);

inline std::size_t BitCount(unsigned bits)
{
    std::size_t count = 0;
    for (; bits != 0; bits &= bits - 1)
        ++count;
    return count;
}

// Follows the brace level over the braces a block found (bit i: byte
// start + i), in order; a close brace below level 0 asks for the
// backslash form.
inline void FollowBraces(std::string_view element, std::size_t start, unsigned braces, int& level,
                         int& flags)
{
    for (; braces != 0; braces &= braces - 1) {
        if (element[start + static_cast<std::size_t>(__builtin_ctz(braces))] == '{')
            ++level;
        else if (--level < 0)
            flags |= ELEM_DONT_USE_BRACES | ELEM_BRACES_UNMATCHED;
    }
}

// A short element (1 to 16 bytes), from one block: every question asked
// of all its bytes at once, and the braces, when it has any, counted in
// order.
[[gnu::always_inline]] inline QuotedMeasure MeasureOneBlock(std::string_view element)
{
    constexpr int kBackslashForm = ELEM_DONT_USE_BRACES | ELEM_BRACES_UNMATCHED;
    const TextBlock block(element, 0);
    if (!block.MayMatter())
        return {0, element.size(), false};
    const bool bracedFront = element.front() == '{' || element.front() == '"';
    if (block.Any('\\'))
        return MeasureFrom(element, 0, bracedFront ? ELEM_USE_BRACES : 0, 0);
    const bool zero = block.Any('\0');
    const unsigned needs = block.NeedingBraces();
    const unsigned quotes = block.Equal('"') | block.Equal(']');
    const unsigned braces = block.Braces();
    int flags = needs != 0 || bracedFront ? ELEM_USE_BRACES : 0;
    if (braces != 0) {
        int level = 0;
        FollowBraces(element, 0, braces, level, flags);
        if (level != 0)
            flags = kBackslashForm;
    }
    if (flags == 0)
        return {0, element.size() + BitCount(quotes), zero};
    if (!(flags & ELEM_DONT_USE_BRACES))
        return {flags, element.size() + 2, zero};
    // The backslash form escapes braces and every character counted above.
    return {flags, element.size() + BitCount(needs | quotes | braces), zero};
}
}  // namespace detail

// The quoting flags and quoted length of one element. A join measures
// mostly short elements, one block each, inline in its loop; a longer one
// is measured out of line, where a call costs little beside its blocks.
[[gnu::always_inline]] inline QuotedMeasure MeasureQuoted(std::string_view element)
{
    if (element.empty())
        return {ELEM_USE_BRACES, 2, false};
    if (element.size() <= TextBlock::kSize)
        return detail::MeasureOneBlock(element);
    return detail::MeasureLong(element);
}

// The quoted form of a measured element at `out`; returns its end.
inline char* WriteMeasured(std::string_view element, const QuotedMeasure& quoted, char* out)
{
    // Written as it stands: no braces and nothing to escape.
    if (quoted.size == element.size())
        return CopyBytes(out, element.data(), element.size());
    if ((quoted.flags & ELEM_USE_BRACES) && !(quoted.flags & ELEM_DONT_USE_BRACES)) {
        *out++ = '{';
        out = CopyBytes(out, element.data(), element.size());
        *out++ = '}';
        return out;
    }
    return WriteQuoted(element, quoted.flags, out);
}

}  // namespace common
