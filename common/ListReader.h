#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace common {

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
    explicit ListReader(std::string_view text) : m_text(text) { SkipSpace(); }

    // Moves to the next element: true when there is one; false at the end
    // of the text, or at a malformed element, after writing its debugger
    // text (Code() then tells which).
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
    int64_t Code() const { return m_code; }

private:
    static std::string_view UpToZero(std::string_view element);

    bool ReadBraced();
    bool ReadQuoted();
    void ReadBare();
    void StartDecoding(std::size_t start);
    void TakeBackslash();
    bool AfterClose(int64_t code);
    std::size_t Find(unsigned char stops, std::size_t from);
    void SkipSpace();
    bool Fail(int64_t code, char shown);

    std::string_view m_text;
    std::size_t m_pos = 0;
    std::string_view m_element;
    std::string m_buffer;    // the current element, when it was decoded
    bool m_decoded = false;  // the element lies in m_buffer
    bool m_zero = false;     // the element holds a zero byte
    int64_t m_code = 0;
};

// Reads the whole text: 0 with the number of elements, or the code of the
// first malformed element (its debugger text written).
int64_t CountElements(std::string_view text, std::size_t& count);

}  // namespace common
