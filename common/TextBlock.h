#pragma once

// Sixteen bytes of text at once, and which of them are which: quoting an
// element asks this of every element a join or an append writes, most of
// them a few bytes long. A block at the end of a text may be shorter; its
// bytes are read where they stand, in two overlapping halves, and only
// they are ever counted. Without SSE2 each question is asked byte by byte.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace common {

class TextBlock {
public:
    static constexpr std::size_t kSize = 16;

    // The block of `text` that starts at `at` (less than the text's size).
    TextBlock(std::string_view text, std::size_t at)
    {
        const char* p = text.data() + at;
        m_length = text.size() - at < kSize ? text.size() - at : kSize;
#if defined(__SSE2__)
        if (m_length == kSize) {
            m_bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            m_lanes = 0xFFFF;
        } else if (m_length >= 8) {
            m_bytes = _mm_unpacklo_epi64(Load8(p), Load8(p + m_length - 8));
            m_half = 8;
            m_lanes = 0xFFFF;
        } else if (m_length >= 4) {
            m_bytes = _mm_unpacklo_epi32(Load4(p), Load4(p + m_length - 4));
            m_half = 4;
            m_lanes = 0xFF;
        } else {
            uint32_t word = 0;
            for (std::size_t i = 0; i < m_length; ++i)
                word |= static_cast<uint32_t>(static_cast<unsigned char>(p[i])) << (8 * i);
            m_bytes = _mm_cvtsi32_si128(static_cast<int>(word));
            m_lanes = (1u << m_length) - 1;
        }
#else
        std::memset(m_bytes, 0, kSize);
        std::memcpy(m_bytes, p, m_length);
#endif
    }

    // Bit i set when byte i is white space of list text, '$', ';' or '[':
    // a character that makes an element need braces.
    unsigned NeedingBraces() const
    {
#if defined(__SSE2__)
        const __m128i control = _mm_sub_epi8(m_bytes, _mm_set1_epi8('\t'));
        __m128i found = _mm_cmpeq_epi8(_mm_min_epu8(control, _mm_set1_epi8(4)), control);
        found = _mm_or_si128(found, _mm_cmpeq_epi8(m_bytes, _mm_set1_epi8(' ')));
        found = _mm_or_si128(found, _mm_cmpeq_epi8(m_bytes, _mm_set1_epi8('$')));
        found = _mm_or_si128(found, _mm_cmpeq_epi8(m_bytes, _mm_set1_epi8(';')));
        found = _mm_or_si128(found, _mm_cmpeq_epi8(m_bytes, _mm_set1_epi8('[')));
        const int lanes = _mm_movemask_epi8(found);
        return lanes == 0 ? 0 : Place(lanes);
#else
        return Space() | Equal('$') | Equal(';') | Equal('[');
#endif
    }

    // Bit i set when byte i is a brace.
    unsigned Braces() const
    {
#if defined(__SSE2__)
        const __m128i open = _mm_cmpeq_epi8(m_bytes, _mm_set1_epi8('{'));
        const __m128i close = _mm_cmpeq_epi8(m_bytes, _mm_set1_epi8('}'));
        const int lanes = _mm_movemask_epi8(_mm_or_si128(open, close));
        return lanes == 0 ? 0 : Place(lanes);
#else
        return Equal('{') | Equal('}');
#endif
    }

    // Whether any byte is `c`.
    bool Any(char c) const
    {
#if defined(__SSE2__)
        return Lanes(c) != 0;
#else
        return Equal(c) != 0;
#endif
    }

    // Whether any byte may change how the text is quoted: one up to '$'
    // (zero, white space, blank, '"', '$'), ';', '[' to ']' or '{' to '}'.
    // False: every byte is written as it stands, which most short elements
    // learn from this one question.
    bool MayMatter() const
    {
#if defined(__SSE2__)
        const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(m_bytes, _mm_set1_epi8('$')), m_bytes);
        const __m128i brackets = _mm_sub_epi8(m_bytes, _mm_set1_epi8('['));
        const __m128i braces = _mm_sub_epi8(m_bytes, _mm_set1_epi8('{'));
        __m128i found = _mm_or_si128(
            low, _mm_cmpeq_epi8(_mm_min_epu8(brackets, _mm_set1_epi8(2)), brackets));
        found = _mm_or_si128(found, _mm_cmpeq_epi8(_mm_min_epu8(braces, _mm_set1_epi8(2)), braces));
        found = _mm_or_si128(found, _mm_cmpeq_epi8(m_bytes, _mm_set1_epi8(';')));
        return (static_cast<unsigned>(_mm_movemask_epi8(found)) & m_lanes) != 0;
#else
        for (std::size_t i = 0; i < m_length; ++i) {
            const auto c = static_cast<unsigned char>(m_bytes[i]);
            if (c <= '$' || c == ';' || (c >= '[' && c <= ']') || (c >= '{' && c <= '}'))
                return true;
        }
        return false;
#endif
    }

    // Bit i set when byte i is `c`.
    unsigned Equal(char c) const
    {
#if defined(__SSE2__)
        const unsigned lanes = Lanes(c);
        return lanes == 0 ? 0 : Place(static_cast<int>(lanes));
#else
        unsigned found = 0;
        for (std::size_t i = 0; i < m_length; ++i)
            found |= (m_bytes[i] == c ? 1u : 0u) << i;
        return found;
#endif
    }

    // Bit i set when byte i is white space of list text: tab to carriage
    // return, or blank.
    unsigned Space() const
    {
#if defined(__SSE2__)
        const __m128i control = _mm_sub_epi8(m_bytes, _mm_set1_epi8('\t'));
        const __m128i inRange = _mm_cmpeq_epi8(_mm_min_epu8(control, _mm_set1_epi8(4)), control);
        const __m128i blank = _mm_cmpeq_epi8(m_bytes, _mm_set1_epi8(' '));
        return Place(_mm_movemask_epi8(_mm_or_si128(inRange, blank)));
#else
        unsigned found = 0;
        for (std::size_t i = 0; i < m_length; ++i)
            found |= ((m_bytes[i] >= '\t' && m_bytes[i] <= '\r') || m_bytes[i] == ' ' ? 1u : 0u)
                     << i;
        return found;
#endif
    }

private:
#if defined(__SSE2__)
    // The lanes that hold a byte of the text and are `c`.
    unsigned Lanes(char c) const
    {
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(m_bytes, _mm_set1_epi8(c)))) &
               m_lanes;
    }

    static __m128i Load8(const char* p)
    {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    }
    static __m128i Load4(const char* p)
    {
        int32_t word = 0;
        std::memcpy(&word, p, sizeof word);
        return _mm_cvtsi32_si128(word);
    }
    // Lanes from `half` up hold the bytes that end the block, from
    // m_length - half on; lanes beyond 2 * half hold no byte.
    unsigned Place(int lanes) const
    {
        const auto mask = static_cast<unsigned>(lanes);
        if (m_half == 0)
            return m_length == kSize ? mask : mask & ((1u << m_length) - 1);
        const unsigned low = (1u << m_half) - 1;
        return (mask & low) | (((mask >> m_half) & low) << (m_length - m_half));
    }

    __m128i m_bytes;
    std::size_t m_half = 0;  // 0: the lanes are the bytes in order
    unsigned m_lanes = 0;    // the lanes that hold a byte
#else
    char m_bytes[kSize];
#endif
    std::size_t m_length;
};

}  // namespace common
