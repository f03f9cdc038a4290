#pragma once

// How one element is written into list text so that a split gives it back:
// as it is, wrapped in braces, or with backslash escapes.

#include <string>
#include <string_view>

#include "common/TextBlock.h"

namespace common {

inline constexpr int ELEM_DONT_USE_BRACES = 1;   // write with backslash escapes
inline constexpr int ELEM_USE_BRACES = 2;        // needs quoting; braces will do
inline constexpr int ELEM_BRACES_UNMATCHED = 4;  // braces must be escaped too

// The quoting flags of one element.
int ScanElement(std::string_view element);

// The quoted form of `element` for `flags`: its length, and the form
// written at `out`, returning its end.
std::size_t QuotedSize(std::string_view element, int flags);
char* WriteQuoted(std::string_view element, int flags, char* out);

// ScanElement and QuotedSize in one, and whether the element holds a zero
// byte (where a text read as a C string would end).
struct QuotedMeasure {
    int flags;
    std::size_t size;
    bool zero;
};

namespace detail {
// The measure from a backslash at or after `from` on, with the flags and
// brace level before `from`: a character at a time.
QuotedMeasure MeasureFrom(std::string_view element, std::size_t from, int flags, int level);
}  // namespace detail

namespace detail {
inline std::size_t BitCount(unsigned bits)
{
    std::size_t count = 0;
    for (; bits != 0; bits &= bits - 1)
        ++count;
    return count;
}
}  // namespace detail

// Sixteen bytes at a time while there is no backslash, which alone makes
// the order of the characters matter beyond the braces; on the way the
// characters that an element with flags 0 escapes are counted.
// Inline: a join measures every element.
[[gnu::always_inline]] inline QuotedMeasure MeasureQuoted(std::string_view element)
{
    constexpr int kBackslashForm = ELEM_DONT_USE_BRACES | ELEM_BRACES_UNMATCHED;
    if (element.empty())
        return {ELEM_USE_BRACES, 2, false};
    int flags = 0;
    int level = 0;
    std::size_t quotes = 0;  // '"' and ']', which an element with flags 0 escapes
    bool zero = false;
    if (element.front() == '{' || element.front() == '"')
        flags |= ELEM_USE_BRACES;
    for (std::size_t at = 0; at < element.size(); at += TextBlock::kSize) {
        const TextBlock block(element, at);
        if (block.Any('\\'))
            return detail::MeasureFrom(element, at, flags, level);
        zero |= block.Any('\0');
        if (block.NeedingBraces() != 0)
            flags |= ELEM_USE_BRACES;
        for (unsigned braces = block.Braces(); braces != 0; braces &= braces - 1) {
            if (element[at + static_cast<std::size_t>(__builtin_ctz(braces))] == '{')
                ++level;
            else if (--level < 0)
                flags |= kBackslashForm;
        }
        if (flags == 0)
            quotes += detail::BitCount(block.Equal('"') | block.Equal(']'));
    }
    if (level != 0)
        flags = kBackslashForm;
    if (flags == 0)
        return {0, element.size() + quotes, zero};
    return {flags, QuotedSize(element, flags), zero};
}

// WriteQuoted for a measured element.
char* WriteMeasured(std::string_view element, const QuotedMeasure& quoted, char* out);

// Appends the quoted form of `element` for `flags` to `out`.
void ConvertElement(std::string_view element, int flags, std::string& out);

// ScanElement then ConvertElement.
void AppendQuoted(std::string_view element, std::string& out);

}  // namespace common
