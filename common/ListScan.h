#pragma once

// Where a plain run of list text stops: the characters each form of element
// must look at, tested 16 bytes at a time, so that readers step over plain
// text a block at a time. A zero byte stops every form only to be noted:
// it is an ordinary character, but an element's text ends at it. Inline:
// the reader asks for every element.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace common {

// The forms of element, each as the set of characters that stop its run.
inline constexpr unsigned char kBareStops = 1;    // word enders, backslash
inline constexpr unsigned char kQuotedStops = 2;  // double quote, backslash
inline constexpr unsigned char kBracedStops = 4;  // braces, backslash

namespace detail {
constexpr std::array<unsigned char, 256> MakeStops()
{
    constexpr unsigned char all = kBareStops | kQuotedStops | kBracedStops;
    std::array<unsigned char, 256> stops{};
    stops[0] = all;
    for (const char c : {'\t', '\n', '\f', '\r', ' '})
        stops[static_cast<unsigned char>(c)] = kBareStops;
    stops['\\'] = all;
    stops['"'] = kQuotedStops;
    stops['{'] = kBracedStops;
    stops['}'] = kBracedStops;
    return stops;
}
inline constexpr std::array<unsigned char, 256> kStops = MakeStops();
}  // namespace detail

inline bool IsStop(char c, unsigned char form)
{
    return (detail::kStops[static_cast<unsigned char>(c)] & form) != 0;
}

inline constexpr std::size_t kScanBlock = 16;

// Bit i set when byte i of the kScanBlock bytes at `block` may stop the
// form: every stop is set, and for bare words also the vertical tab, which
// only IsStop tells apart.
inline unsigned StopCandidates(const char* block, unsigned char form)
{
#if defined(__SSE2__)
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
    const auto equal = [&](char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
    __m128i found = _mm_or_si128(equal('\0'), equal('\\'));
    if (form == kBareStops) {
        // Tab to carriage return: the byte less 9 is no more than 4.
        const __m128i control = _mm_sub_epi8(bytes, _mm_set1_epi8('\t'));
        found = _mm_or_si128(found, equal(' '));
        found = _mm_or_si128(found,
                             _mm_cmpeq_epi8(_mm_min_epu8(control, _mm_set1_epi8(4)), control));
    } else if (form == kQuotedStops) {
        found = _mm_or_si128(found, equal('"'));
    } else {
        found = _mm_or_si128(found, _mm_or_si128(equal('{'), equal('}')));
    }
    return static_cast<unsigned>(_mm_movemask_epi8(found));
#else
    unsigned found = 0;
    for (std::size_t i = 0; i < kScanBlock; ++i)
        if (IsStop(block[i], form))
            found |= 1u << i;
    return found;
#endif
}

namespace detail {
constexpr uint64_t kOnes = 0x0101010101010101u;
constexpr uint64_t kHighs = 0x8080808080808080u;

// The high bit of each byte of `word` below `limit` (at most 128); the
// lowest one marked is exact, those above it may be marked falsely.
constexpr uint64_t BytesBelow(uint64_t word, uint64_t limit)
{
    return (word - kOnes * limit) & ~word & kHighs;
}

constexpr uint64_t BytesEqual(uint64_t word, char c)
{
    return BytesBelow(word ^ (kOnes * static_cast<unsigned char>(c)), 1);
}
}  // namespace detail

// Like StopCandidates for 8 bytes, as the high bit of each byte; only the
// lowest one marked is sure to be a candidate.
inline uint64_t StopCandidates8(const char* bytes, unsigned char form)
{
    static_assert(std::endian::native == std::endian::little, "byte 0 is the lowest");
    uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    uint64_t found = detail::BytesEqual(word, '\\');
    if (form == kBareStops)
        return found | detail::BytesBelow(word, ' ' + 1);
    found |= detail::BytesBelow(word, 1);
    if (form == kQuotedStops)
        return found | detail::BytesEqual(word, '"');
    return found | detail::BytesEqual(word, '{') | detail::BytesEqual(word, '}');
}

// The first character at or after `from` that stops the form (a zero byte
// among them), or the size of the text when none does.
inline std::size_t FindStop(std::string_view text, std::size_t from, unsigned char form)
{
    const std::size_t size = text.size();
    while (from + kScanBlock <= size) {
        if (const unsigned stops = StopCandidates(text.data() + from, form); stops != 0) {
            from += static_cast<std::size_t>(__builtin_ctz(stops));
            break;
        }
        from += kScanBlock;
    }
    if (from + 8 <= size) {
        const uint64_t stops = StopCandidates8(text.data() + from, form);
        from += stops != 0 ? static_cast<std::size_t>(__builtin_ctzll(stops)) / 8 : 8;
    }
    while (from < size && !IsStop(text[from], form))
        ++from;
    return from;
}

}  // namespace common
