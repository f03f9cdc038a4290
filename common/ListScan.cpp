/*
 * Finds where a plain run of list text stops for a given element form. It tests 16 bytes at once
 * with SSE2 where available, and byte by byte otherwise. FindStop steps block by block through
 * StopCandidates, then lets IsStop settle the exact position.
 */
#include "common/ListScan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace common {

#if defined(__SSE2__)
unsigned StopCandidates(const char* block, unsigned char form)
{
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
    const auto equal = [&](char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
    __m128i found = _mm_or_si128(equal('\0'), equal('\\'));
    if (form == kBareStops) {
        // Tab to carriage return: the byte less 9 is no more than 4.
        const __m128i control = _mm_sub_epi8(bytes, _mm_set1_epi8('\t'));
        found = _mm_or_si128(found, equal(' '));
        // Bytes 9 to 13 become 0 to 4 and pass. Any other byte wraps or rises above 4 (a blank
        // gives 23, byte 5 gives 252). Vertical tab passes too, and IsStop rejects it later.
        found = _mm_or_si128(found,
                             _mm_cmpeq_epi8(_mm_min_epu8(control, _mm_set1_epi8(4)), control));
    } else if (form == kQuotedStops) {
        found = _mm_or_si128(found, equal('"'));
    } else {
        found = _mm_or_si128(found, _mm_or_si128(equal('{'), equal('}')));
    }
    return static_cast<unsigned>(_mm_movemask_epi8(found));
}
#else
unsigned StopCandidates(const char* block, unsigned char form)
{
    unsigned found = 0;
    for (std::size_t i = 0; i < kScanBlock; ++i)
        if (IsStop(block[i], form))
            found |= 1u << i;
    return found;
}
#endif

std::size_t FindStop(std::string_view text, std::size_t from, unsigned char form)
{
    const std::size_t size = text.size();
    while (from + kScanBlock <= size) {
        if (const unsigned stops = StopCandidates(text.data() + from, form); stops != 0) {
            // The lowest set bit is the first candidate. The loop below confirms it with IsStop,
            // so a vertical tab is stepped past.
            from += static_cast<std::size_t>(__builtin_ctz(stops));
            break;
        }
        from += kScanBlock;
    }
    // Covers the last partial block of under 16 bytes and re-checks any candidate found above.
    while (from < size && !IsStop(text[from], form))
        ++from;
    return from;
}

}  // namespace common
