#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/BufferWriter.h"
#include "common/QuotedMeasure.h"

namespace common {

namespace detail {
// AppendElement for a text holding a zero byte; rare, so kept out of the
// join's loop.
[[gnu::noinline]] void AppendUpToZero(std::string_view text, bool first, TextWriter& out);
}  // namespace detail

// Appends `text` quoted as one element, after a blank unless it is the
// first; a text ends at its first zero byte, as a C string does.
inline void AppendElement(std::string_view text, bool first, TextWriter& out)
{
    const QuotedMeasure quoted = MeasureQuoted(text);
    if (quoted.zero) [[unlikely]] {
        detail::AppendUpToZero(text, first, out);
        return;
    }
    char* at = out.Take(quoted.size + (first ? 0 : 1));
    if (!first)
        *at++ = ' ';
    WriteMeasured(text, quoted, at);
}

// The list text of a range of texts (items that convert to
// std::string_view): each quoted, one blank between them.
template <typename Texts>
std::string JoinTexts(const Texts& texts)
{
    std::string list;
    // Most elements are short; the writer grows for longer ones.
    TextWriter out(list, 16 * texts.size());
    bool first = true;
    for (const std::string_view text : texts) {
        AppendElement(text, first, out);
        first = false;
    }
    return list;
}

// The texts of a pointer array as a range: `count` of them (none for a null
// array or a count of 0 or less), a null pointer as the empty text.
class TextArray {
public:
    TextArray(int64_t count, const char* const* texts)
        : m_texts(texts), m_count(texts == nullptr || count <= 0 ? 0 : static_cast<std::size_t>(count))
    {
    }

    class Iterator {
    public:
        explicit Iterator(const char* const* at) : m_at(at) {}
        std::string_view operator*() const
        {
            return *m_at != nullptr ? std::string_view(*m_at) : std::string_view();
        }
        Iterator& operator++()
        {
            ++m_at;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return m_at != other.m_at; }

    private:
        const char* const* m_at;
    };

    std::size_t size() const { return m_count; }
    Iterator begin() const { return Iterator(m_texts); }
    Iterator end() const { return Iterator(m_texts + m_count); }

private:
    const char* const* m_texts;
    std::size_t m_count;
};

// The join of the texts of a pointer array (TextArray's rules).
std::string JoinList(int64_t count, const char* const* texts);

}  // namespace common
