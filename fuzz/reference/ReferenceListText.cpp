// The list text as it was before Common's fast paths (see the header), on
// Common's own character classes and backslash sequences.

#include "reference/ReferenceListText.h"

#include "common/ListBackslash.h"
#include "common/ListCharacters.h"
#include "common/ListErrors.h"
#include "common/ListQuoting.h"
#include "platform/DebugOutput.h"

#include <algorithm>

namespace reference {

// What the fast code did not replace.
using common::BackslashResult;
using common::ELEM_BRACES_UNMATCHED;
using common::ELEM_DONT_USE_BRACES;
using common::ELEM_USE_BRACES;
using common::IsListSpace;
using common::IsWordEnd;
using common::LIST_ERR_AFTER_BRACE;
using common::LIST_ERR_AFTER_QUOTE;
using common::LIST_ERR_OPEN_BRACE;
using common::LIST_ERR_OPEN_QUOTE;
using common::ParseBackslash;

// ---- ListSplitter
void SplitElements::Clear()
{
    m_buffer.clear();
    m_spans.clear();
}

std::string_view SplitElements::Decoded(std::size_t i) const
{
    // Each span is an offset and length into the shared buffer, so the returned view lasts only
    // until the next Split or Clear on this object.
    const auto& [offset, length] = m_spans[i];
    return std::string_view(m_buffer).substr(offset, length);
}

std::string_view SplitElements::Text(std::size_t i) const
{
    const std::string_view decoded = Decoded(i);
    // Cuts at the first zero byte; with none, find gives npos and min keeps the whole element.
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
    // On any error the elements already read are cleared too, so a caller sees either every
    // element or none.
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
    // A brace or quote opener is skipped and sets the element's mode; any other character starts a
    // bare word.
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
    // Word-end characters end only a bare word; inside braces or quotes they are kept as text.
    if (IsWordEnd(c)) {
        if (element.depth == 0 && !element.quoted) {
            element.ended = true;
            return 0;
        }
    } else if (c == '"') {
        // A quote ends only a quoted element; in a bare word or inside braces it falls through and
        // is kept.
        if (element.quoted)
            return CloseQuote(element);
    } else if (c == '\\') {
        TakeBackslash(element, out);
        return 0;
    } else if (c == '{') {
        // Braces count only inside a braced element; in a quoted element or bare word they are
        // plain text.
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
    // The closing quote is not appended, and it must be followed by list space or the end of the
    // text.
    element.ended = true;
    ++m_pos;
    if (m_pos < m_text.size() && !IsListSpace(m_text[m_pos]))
        return Fail(LIST_ERR_AFTER_QUOTE, m_text[m_pos]);
    return 0;
}

void ListSplitter::TakeBackslash(const Element& element, std::string& out)
{
    // Outside braces, quoted text included, the sequence is decoded by ParseBackslash, which
    // reports how many characters it used.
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
    // Inner closing braces are kept and lower the depth; the outermost one is dropped and ends the
    // element, so "{a {b}}" reads as "a {b}".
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
    // The message is written with the offending character to the debug output and code comes back
    // unchanged; any code not named gets the open-brace message.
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

// ---- ListQuoting
namespace {

// No enclosing braces, and every brace escaped.
constexpr int kBackslashForm = ELEM_DONT_USE_BRACES | ELEM_BRACES_UNMATCHED;

void AppendEscaped(char c, int flags, std::string& out)
{
    switch (c) {
    // These characters would split or change a bare word, so each gets a backslash; bytes not
    // listed, a zero byte among them, pass through raw.
    case ' ': case '"': case '$': case ';': case '[': case ']': case '\\':
        out.push_back('\\');
        out.push_back(c);
        return;
    case '{': case '}':
        if (flags & ELEM_BRACES_UNMATCHED)
            out.push_back('\\');
        out.push_back(c);
        return;
    case '\t': out += "\\t"; return;
    case '\n': out += "\\n"; return;
    case '\v': out += "\\v"; return;
    case '\f': out += "\\f"; return;
    case '\r': out += "\\r"; return;
    default:
        out.push_back(c);
        return;
    }
}

}  // namespace

// An empty element, a leading brace or quote, white space, $, ; or [ ask for braces. A trailing
// backslash, one before a newline, a stray } or unbalanced braces switch to the backslash form:
// "a}" drops the level to -1 and ends as kBackslashForm.
int ScanElement(std::string_view element)
{
    if (element.empty())
        return ELEM_USE_BRACES;
    int flags = 0;
    int level = 0;
    if (element.front() == '{' || element.front() == '"')
        flags |= ELEM_USE_BRACES;
    for (std::size_t i = 0; i < element.size(); ++i) {
        switch (element[i]) {
        case '\t': case '\n': case '\v': case '\f': case '\r': case ' ':
        case '$': case ';': case '[':
            flags |= ELEM_USE_BRACES;
            break;
        case '\\':
            // This assignment replaces every flag gathered so far.
            if (i + 1 == element.size() || element[i + 1] == '\n') {
                flags = kBackslashForm;
            } else {
                // Skipping the escaped character keeps an escaped brace out of the level count.
                ++i;
                flags |= ELEM_USE_BRACES;
            }
            break;
        case '{':
            ++level;
            break;
        case '}':
            if (--level < 0)
                flags |= kBackslashForm;
            break;
        default:
            break;
        }
    }
    if (level != 0)
        flags = kBackslashForm;
    return flags;
}

void ConvertElement(std::string_view element, int flags, std::string& out)
{
    if (element.empty()) {
        out += "{}";
        return;
    }
    // ELEM_DONT_USE_BRACES wins over ELEM_USE_BRACES; "a b" with only ELEM_USE_BRACES is written
    // "{a b}".
    if ((flags & ELEM_USE_BRACES) && !(flags & ELEM_DONT_USE_BRACES)) {
        out.push_back('{');
        out.append(element);
        out.push_back('}');
        return;
    }
    std::size_t i = 0;
    // A leading brace would make the splitter read a braced element, so it is escaped and forces
    // every later brace to be escaped as well.
    if (element.front() == '{') {
        out += "\\{";
        flags |= ELEM_BRACES_UNMATCHED;
        i = 1;
    }
    for (; i < element.size(); ++i)
        AppendEscaped(element[i], flags, out);
}

void AppendQuoted(std::string_view element, std::string& out)
{
    ConvertElement(element, ScanElement(element), out);
}

// ---- ListJoin
std::string JoinList(int64_t count, const char* const* texts)
{
    std::string list;
    if (texts == nullptr)
        return list;
    list.reserve(512);
    for (int64_t i = 0; i < count; ++i) {
        const char* text = texts[i];
        // A null entry is written as an empty element, "{}".
        AppendQuoted(text != nullptr ? std::string_view(text) : std::string_view(), list);
        if (i + 1 < count)
            list.push_back(' ');
    }
    return list;
}

// ---- the wrapper layer's split: each element up to its first zero byte
int ListSplit(const char* text, std::vector<std::string>& elements)
{
    elements.clear();
    // A null text gives an empty list, not an error.
    if (text == nullptr)
        return 0;
    SplitElements split;
    if (const int64_t code = SplitList(text, split); code != 0)
        return static_cast<int>(code);
    for (std::size_t i = 0; i < split.Count(); ++i)
        elements.emplace_back(split.Text(i));
    return 0;
}

int ListSplit(const std::string& text, std::vector<std::string>& elements)
{
    return ListSplit(text.c_str(), elements);
}

std::string ListJoin(int count, const char* const* elements)
{
    return JoinList(count, elements);
}

}  // namespace reference
