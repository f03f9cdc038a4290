#pragma once

// What quoting one element takes, measured before it is written: its flags,
// the length of its quoted form, and whether it holds a zero byte. A join
// measures every element it writes, most of them a few bytes long; inline,
// so that the measure stays in the caller's loop.

#include <array>
#include <cstddef>
#include <string_view>

#include "common/CopyBytes.h"
#include "common/ListQuoting.h"
#include "common/TextBlock.h"

namespace common {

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

inline std::size_t BitCount(unsigned bits)
{
    std::size_t count = 0;
    for (; bits != 0; bits &= bits - 1)
        ++count;
    return count;
}

// What a character tells a short element's measure.
enum : unsigned char {
    kNeedsBracesBit = 1,  // white space, '$', ';', '['
    kOrderBit = 2,        // backslash or brace: the order of characters matters
    kQuoteBit = 4,        // '"' or ']', which flags 0 escape
    kZeroBit = 8,
};

constexpr std::array<unsigned char, 256> MakeMeasureBits()
{
    std::array<unsigned char, 256> bits{};
    for (const char c : {'\t', '\n', '\v', '\f', '\r', ' ', '$', ';', '['})
        bits[static_cast<unsigned char>(c)] = kNeedsBracesBit;
    for (const char c : {'\\', '{', '}'})
        bits[static_cast<unsigned char>(c)] = kOrderBit;
    bits['"'] = kQuoteBit;
    bits[']'] = kQuoteBit;
    bits[0] = kZeroBit;
    return bits;
}
inline constexpr std::array<unsigned char, 256> kMeasureBits = MakeMeasureBits();

// A short element with neither backslash nor brace: which characters it
// holds is all that counts, and a character at a time is quickest. False
// for any other element, which the caller measures.
inline bool MeasureShort(std::string_view element, QuotedMeasure& measure)
{
    unsigned held = 0;
    for (const char c : element) {
        held |= kMeasureBits[static_cast<unsigned char>(c)];
        if (held & kOrderBit)
            return false;
    }
    const bool zero = (held & kZeroBit) != 0;
    if ((held & kNeedsBracesBit) || element.front() == '"') {
        measure = {ELEM_USE_BRACES, element.size() + 2, zero};
        return true;
    }
    std::size_t size = element.size();
    if (held & kQuoteBit) {
        for (const char c : element)
            size += (kMeasureBits[static_cast<unsigned char>(c)] & kQuoteBit) ? 1 : 0;
    }
    measure = {0, size, zero};
    return true;
}
}  // namespace detail

// ScanElement and QuotedSize in one. A short element without backslash or
// brace a character at a time; else sixteen bytes at a time while there is
// no backslash, which alone makes the order of the characters matter
// beyond the braces.
[[gnu::always_inline]] inline QuotedMeasure MeasureQuoted(std::string_view element)
{
    constexpr int kBackslashForm = ELEM_DONT_USE_BRACES | ELEM_BRACES_UNMATCHED;
    if (element.empty())
        return {ELEM_USE_BRACES, 2, false};
    if (element.size() <= TextBlock::kSize) {
        QuotedMeasure measure;
        if (detail::MeasureShort(element, measure))
            return measure;
    }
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
