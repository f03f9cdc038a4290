#include "common/ListReader.h"

#include "common/ListBackslash.h"
#include "common/ListCharacters.h"
#include "common/ListErrors.h"
#include "platform/DebugOutput.h"

#include <array>

namespace common {
namespace {

// The characters at which each form of element stops its plain run. A zero
// byte stops every run only to be noted: it is an ordinary character, but an
// element's text ends at it.
constexpr unsigned char kBareStop = 1;    // word enders and backslash
constexpr unsigned char kQuotedStop = 2;  // double quote and backslash
constexpr unsigned char kBracedStop = 4;  // braces and backslash
constexpr unsigned char kAnyStop = kBareStop | kQuotedStop | kBracedStop;

constexpr std::array<unsigned char, 256> MakeStops()
{
    std::array<unsigned char, 256> stops{};
    stops[0] = kAnyStop;
    for (const char c : {'\t', '\n', '\f', '\r', ' '})
        stops[static_cast<unsigned char>(c)] = kBareStop;
    stops['\\'] = kAnyStop;
    stops['"'] = kQuotedStop;
    stops['{'] = kBracedStop;
    stops['}'] = kBracedStop;
    return stops;
}

constexpr std::array<unsigned char, 256> kStops = MakeStops();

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

bool ListReader::Next()
{
    if (m_code != 0 || m_pos >= m_text.size())
        return false;
    m_decoded = false;
    m_zero = false;
    bool read = true;
    if (m_text[m_pos] == '{')
        read = ReadBraced();
    else if (m_text[m_pos] == '"')
        read = ReadQuoted();
    else
        ReadBare();
    if (!read)
        return false;
    SkipSpace();
    return true;
}

// Raw up to the matching close brace: a backslash takes the character after
// it along, so that character never counts for nesting.
bool ListReader::ReadBraced()
{
    const std::size_t start = ++m_pos;
    int depth = 1;
    for (;;) {
        m_pos = Find(kBracedStop, m_pos);
        if (m_pos >= m_text.size())
            return Fail(LIST_ERR_OPEN_BRACE, '{');
        const char c = m_text[m_pos];
        if (c == '\\') {
            if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '\0')
                m_zero = true;
            m_pos += 2;
            continue;
        }
        if (c == '{') {
            ++depth;
        } else if (--depth == 0) {
            m_element = m_text.substr(start, m_pos - start);
            ++m_pos;
            return AfterClose(LIST_ERR_AFTER_BRACE);
        }
        ++m_pos;
    }
}

bool ListReader::ReadQuoted()
{
    const std::size_t start = ++m_pos;
    m_pos = Find(kQuotedStop, m_pos);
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
        const std::size_t end = Find(kQuotedStop, m_pos);
        m_buffer.append(m_text, m_pos, end - m_pos);
        m_pos = end;
    }
    return Fail(LIST_ERR_OPEN_QUOTE, '"');
}

// A bare word ends at a word ender or with the text.
void ListReader::ReadBare()
{
    const std::size_t start = m_pos;
    m_pos = Find(kBareStop, m_pos);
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
        const std::size_t end = Find(kBareStop, m_pos);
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

std::size_t ListReader::Find(unsigned char stops, std::size_t from)
{
    const std::size_t size = m_text.size();
    for (;; ++from) {
        while (from < size && (kStops[static_cast<unsigned char>(m_text[from])] & stops) == 0)
            ++from;
        if (from >= size || m_text[from] != '\0')
            return from;
        m_zero = true;
    }
}

void ListReader::SkipSpace()
{
    while (m_pos < m_text.size() && IsListSpace(m_text[m_pos]))
        ++m_pos;
}

bool ListReader::Fail(int64_t code, char shown)
{
    m_code = code;
    std::string text(Message(code));
    text.push_back(shown);
    platform::DebugOutput(text);
    return false;
}

int64_t CountElements(std::string_view text, std::size_t& count)
{
    count = 0;
    ListReader reader(text);
    while (reader.Next())
        ++count;
    return reader.Code();
}

}  // namespace common
