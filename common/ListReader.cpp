#include "common/ListReader.h"

#include "common/ListBackslash.h"
#include "common/ListErrors.h"
#include "platform/DebugOutput.h"

namespace common {
namespace {

const char* Message(int64_t code)
{
    switch (code) {
    case LIST_ERR_AFTER_BRACE: return "list element in braces followed by non-whitespace:";
    case LIST_ERR_AFTER_QUOTE: return "list element in quotes followed by non-whitespace:";
    case LIST_ERR_OPEN_QUOTE: return "unmatched open quote in argv: ";
    default: return "unmatched open brace in argv: ";
    }
}

}  // namespace

std::string_view ListReader::UpToZero(std::string_view element)
{
    return element.substr(0, element.find('\0'));
}

bool ListReader::ReadOpened()
{
    return m_text[m_pos] == '{' ? ReadBraced() : ReadQuoted();
}

// Raw up to the matching close brace.
bool ListReader::ReadBraced()
{
    const std::size_t start = ++m_pos;
    m_pos = MatchingBrace(start);
    if (m_pos >= m_text.size())
        return Fail(LIST_ERR_OPEN_BRACE, '{');
    m_element = m_text.substr(start, m_pos - start);
    ++m_pos;
    return AfterClose(LIST_ERR_AFTER_BRACE);
}

// The close brace that matches the open brace before `from`, or the size of
// the text when none does. Only the stops are looked at, a block of bytes
// at a time; a backslash takes the character after it along, so that
// character never counts for nesting.
std::size_t ListReader::MatchingBrace(std::size_t from)
{
    const std::size_t size = m_text.size();
    int depth = 1;
    std::size_t skipTo = from;
    const auto isMatch = [&](std::size_t p) {
        if (p < skipTo)
            return false;
        switch (m_text[p]) {
        case '\\':
            if (p + 1 < size && m_text[p + 1] == '\0')
                m_zero = true;
            skipTo = p + 2;
            return false;
        case '{': ++depth; return false;
        case '}': return --depth == 0;
        default: m_zero = true; return false;  // a zero byte
        }
    };
    std::size_t block = from;
    for (; block + kScanBlock <= size; block += kScanBlock) {
        for (unsigned stops = StopCandidates(m_text.data() + block, kBracedStops); stops != 0;
             stops &= stops - 1) {
            const std::size_t p = block + static_cast<std::size_t>(__builtin_ctz(stops));
            if (isMatch(p))
                return p;
        }
    }
    for (std::size_t p = block; p < size; ++p)
        if (IsStop(m_text[p], kBracedStops) && isMatch(p))
            return p;
    return size;
}

bool ListReader::ReadQuoted()
{
    const std::size_t start = ++m_pos;
    m_pos = Find(kQuotedStops, m_pos);
    if (m_pos < m_text.size() && m_text[m_pos] == '"') {
        m_element = m_text.substr(start, m_pos - start);
        ++m_pos;
        return AfterClose(LIST_ERR_AFTER_QUOTE);
    }
    StartDecoding(start);
    while (m_pos < m_text.size()) {
        if (m_text[m_pos] == '"') {
            m_element = m_buffer;
            ++m_pos;
            return AfterClose(LIST_ERR_AFTER_QUOTE);
        }
        if (m_text[m_pos] == '\\') {
            TakeBackslash();
            continue;
        }
        const std::size_t end = Find(kQuotedStops, m_pos);
        m_buffer.append(m_text, m_pos, end - m_pos);
        m_pos = end;
    }
    return Fail(LIST_ERR_OPEN_QUOTE, '"');
}

// A bare word ends at a word ender or with the text.
void ListReader::ReadBare()
{
    const std::size_t start = m_pos;
    m_pos = Find(kBareStops, m_pos);
    if (m_pos >= m_text.size() || m_text[m_pos] != '\\') {
        m_element = m_text.substr(start, m_pos - start);
        return;
    }
    StartDecoding(start);
    while (m_pos < m_text.size()) {
        if (m_text[m_pos] == '\\') {
            TakeBackslash();
            continue;
        }
        if (IsWordEnd(m_text[m_pos]))
            break;
        const std::size_t end = Find(kBareStops, m_pos);
        m_buffer.append(m_text, m_pos, end - m_pos);
        m_pos = end;
    }
    m_element = m_buffer;
}

// The plain run before the first backslash goes into the buffer as it is.
void ListReader::StartDecoding(std::size_t start)
{
    m_decoded = true;
    m_buffer.assign(m_text, start, m_pos - start);
}

void ListReader::TakeBackslash()
{
    const BackslashResult result = ParseBackslash(m_text.substr(m_pos));
    m_buffer.push_back(result.byte);
    m_zero |= result.byte == '\0';
    m_pos += result.consumed;
}

// After a closing brace or quote only list white space or the end may come.
bool ListReader::AfterClose(int64_t code)
{
    if (m_pos < m_text.size() && !IsListSpace(m_text[m_pos]))
        return Fail(code, m_text[m_pos]);
    return true;
}

// The first stop of the form at or after `from`, or the size of the text;
// zero bytes on the way are noted.
std::size_t ListReader::Find(unsigned char form, std::size_t from)
{
    for (;; ++from) {
        from = FindStop(m_text, from, form);
        if (from >= m_text.size() || m_text[from] != '\0')
            return from;
        m_zero = true;
    }
}

bool ListReader::Fail(int64_t code, char shown)
{
    m_error = {code, shown};
    if (m_reporting == Reporting::Now)
        ReportListError(m_error);
    return false;
}

void ReportListError(const ListError& error)
{
    std::string text(Message(error.code));
    text.push_back(error.shown);
    platform::DebugOutput(text);
}

}  // namespace common
