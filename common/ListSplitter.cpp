#include "common/ListSplitter.h"

#include "common/ListBackslash.h"
#include "common/ListCharacters.h"
#include "common/ListErrors.h"
#include "platform/DebugOutput.h"

#include <algorithm>

namespace common {

void SplitElements::Clear()
{
    m_buffer.clear();
    m_spans.clear();
}

std::string_view SplitElements::Decoded(std::size_t i) const
{
    const auto& [offset, length] = m_spans[i];
    return std::string_view(m_buffer).substr(offset, length);
}

std::string_view SplitElements::Text(std::size_t i) const
{
    const std::string_view decoded = Decoded(i);
    return decoded.substr(0, std::min(decoded.size(), decoded.find('\0')));
}

std::vector<std::string_view> SplitElements::AllDecoded() const
{
    std::vector<std::string_view> all;
    all.reserve(Count());
    for (std::size_t i = 0; i < Count(); ++i)
        all.push_back(Decoded(i));
    return all;
}

int64_t ListSplitter::Split(SplitElements& elements)
{
    elements.Clear();
    // A decoded element is never longer than its source, so one buffer the
    // size of the text holds every element.
    elements.m_buffer.reserve(m_text.size());
    m_pos = 0;
    SkipSpace();
    while (m_pos < m_text.size()) {
        const std::size_t offset = elements.m_buffer.size();
        if (const int64_t code = ReadElement(elements.m_buffer); code != 0) {
            elements.Clear();
            return code;
        }
        elements.m_spans.emplace_back(offset, elements.m_buffer.size() - offset);
        SkipSpace();
    }
    return 0;
}

int64_t ListSplitter::ReadElement(std::string& out)
{
    Element element;
    const char first = m_text[m_pos];
    if (first == '{') {
        element.depth = 1;
        ++m_pos;
    } else if (first == '"') {
        element.quoted = true;
        ++m_pos;
    }
    element.start = m_pos;
    while (m_pos < m_text.size() && !element.ended) {
        if (const int64_t code = TakeCharacter(element, out); code != 0)
            return code;
        // A bare word also ends with the text.
        if (m_pos >= m_text.size() && !element.quoted && element.depth == 0)
            element.ended = true;
    }
    if (element.ended)
        return 0;
    // Only an unterminated quote or brace reaches the end unended; the
    // character shown is its opener.
    const char opener = m_text[element.start - 1];
    if (element.quoted)
        return Fail(LIST_ERR_OPEN_QUOTE, opener);
    return Fail(LIST_ERR_OPEN_BRACE, opener);
}

int64_t ListSplitter::TakeCharacter(Element& element, std::string& out)
{
    const char c = m_text[m_pos];
    if (IsWordEnd(c)) {
        if (element.depth == 0 && !element.quoted) {
            element.ended = true;
            return 0;
        }
    } else if (c == '"') {
        if (element.quoted)
            return CloseQuote(element);
    } else if (c == '\\') {
        TakeBackslash(element, out);
        return 0;
    } else if (c == '{') {
        if (element.depth > 0)
            ++element.depth;
    } else if (c == '}') {
        if (element.depth > 0)
            return TakeCloseBrace(element, out);
    }
    out.push_back(c);
    ++m_pos;
    return 0;
}

int64_t ListSplitter::CloseQuote(Element& element)
{
    element.ended = true;
    ++m_pos;
    if (m_pos < m_text.size() && !IsListSpace(m_text[m_pos]))
        return Fail(LIST_ERR_AFTER_QUOTE, m_text[m_pos]);
    return 0;
}

void ListSplitter::TakeBackslash(const Element& element, std::string& out)
{
    if (element.depth == 0) {
        const BackslashResult result = ParseBackslash(m_text.substr(m_pos));
        out.push_back(result.byte);
        m_pos += result.consumed;
        return;
    }
    // Inside braces the sequence stays raw, and the character after the
    // backslash never counts for nesting.
    out.push_back('\\');
    ++m_pos;
    if (m_pos < m_text.size()) {
        out.push_back(m_text[m_pos]);
        ++m_pos;
    }
}

int64_t ListSplitter::TakeCloseBrace(Element& element, std::string& out)
{
    if (element.depth > 1) {
        --element.depth;
        out.push_back('}');
        ++m_pos;
        return 0;
    }
    element.depth = 0;
    element.ended = true;
    ++m_pos;
    if (m_pos < m_text.size() && !IsListSpace(m_text[m_pos]))
        return Fail(LIST_ERR_AFTER_BRACE, m_text[m_pos]);
    return 0;
}

void ListSplitter::SkipSpace()
{
    while (m_pos < m_text.size() && IsListSpace(m_text[m_pos]))
        ++m_pos;
}

int64_t ListSplitter::Fail(int64_t code, char shown) const
{
    const char* message = "";
    switch (code) {
    case LIST_ERR_AFTER_BRACE:
        message = "list element in braces followed by non-whitespace:";
        break;
    case LIST_ERR_AFTER_QUOTE:
        message = "list element in quotes followed by non-whitespace:";
        break;
    case LIST_ERR_OPEN_QUOTE:
        message = "unmatched open quote in argv: ";
        break;
    default:
        message = "unmatched open brace in argv: ";
        break;
    }
    std::string text(message);
    text.push_back(shown);
    platform::DebugOutput(text);
    return code;
}

int64_t SplitList(std::string_view text, SplitElements& elements)
{
    return ListSplitter(text).Split(elements);
}

}  // namespace common
