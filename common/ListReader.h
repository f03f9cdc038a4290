#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/ListCharacters.h"
#include "common/ListScan.h"

namespace common {

// A malformed element: its code (2001-2004) and the character its debugger
// text ends with.
struct ListError {
    int64_t code = 0;
    char shown = 0;
};

// Writes the debugger text of a malformed element.
void ReportListError(const ListError& error);

// Reads list text one element at a time (Tcl 8.4 list rules, with the
// departures this system keeps), keeping nothing of the elements already
// read: the split, the item encoder and the SML converter walk even a list
// of a million values without storing its elements.
//
// The current element is a view into the text where it needs no decoding
// (braced elements, and words without backslash sequences), else into the
// reader's own buffer; either way it is valid until the next call of Next.
// One reader belongs to one thread.
class ListReader {
public:
    // When a malformed element writes its debugger text: at once, or never,
    // leaving it to the caller (one that reads nested texts lazily reports
    // only the malformed element that a whole split would have met first).
    enum class Reporting { Now, Later };

    explicit ListReader(std::string_view text, Reporting reporting = Reporting::Now)
        : m_text(text), m_reporting(reporting)
    {
        SkipSpace();
    }

    // Moves to the next element: true when there is one; false at the end
    // of the text, or at a malformed element (Code() then tells which).
    bool Next();

    // The decoded bytes of the element, zero bytes from backslash
    // sequences included.
    std::string_view Decoded() const { return m_element; }
    // The element as a text: its decoded bytes up to the first zero byte.
    std::string_view Text() const { return m_zero ? UpToZero(m_element) : m_element; }
    // Whether the element was decoded into the reader's own buffer.
    bool InOwnBuffer() const { return m_decoded; }

    // 0, or the code of the malformed element that ended the reading
    // (2001-2004).
    int64_t Code() const { return m_error.code; }
    // That element, for a caller that reports it later.
    const ListError& Error() const { return m_error; }

private:
    static std::string_view UpToZero(std::string_view element);

    bool ReadBraced();
    std::size_t MatchingBrace(std::size_t from);
    bool ReadQuoted();
    bool ReadOpened();
    void ReadBare();
    void StartDecoding(std::size_t start);
    void TakeBackslash();
    bool AfterClose(int64_t code);
    std::size_t Find(unsigned char form, std::size_t from);
    void SkipSpace()
    {
        while (m_pos < m_text.size() && IsListSpace(m_text[m_pos]))
            ++m_pos;
    }
    bool Fail(int64_t code, char shown);

    std::string_view m_text;
    std::size_t m_pos = 0;
    std::string_view m_element;
    std::string m_buffer;    // the current element, when it was decoded
    bool m_decoded = false;  // the element lies in m_buffer
    bool m_zero = false;     // the element holds a zero byte
    Reporting m_reporting;
    ListError m_error;
};

// Here, as the reader is asked for every element: a bare word with neither
// backslash nor zero byte is the element as it stands.
inline bool ListReader::Next()
{
    if (m_error.code != 0 || m_pos >= m_text.size())
        return false;
    m_decoded = false;
    m_zero = false;
    const char first = m_text[m_pos];
    if (first == '{' || first == '"') {
        if (!ReadOpened())
            return false;
    } else {
        const std::size_t end = FindStop(m_text, m_pos, kBareStops);
        if (end < m_text.size() && (m_text[end] == '\\' || m_text[end] == '\0')) {
            ReadBare();
        } else {
            m_element = m_text.substr(m_pos, end - m_pos);
            m_pos = end;
        }
    }
    SkipSpace();
    return true;
}

}  // namespace common
