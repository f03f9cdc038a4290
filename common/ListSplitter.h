#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace common {

// The elements of one split list text, decoded into one buffer.
class SplitElements {
public:
    void Clear();
    std::size_t Count() const { return m_spans.size(); }

    // The decoded bytes of element i, zero bytes from backslash sequences
    // included.
    std::string_view Decoded(std::size_t i) const;
    // Element i as a text: its decoded bytes up to the first zero byte.
    std::string_view Text(std::size_t i) const;
    std::vector<std::string_view> AllDecoded() const;

private:
    friend class ListSplitter;
    std::string m_buffer;
    std::vector<std::pair<std::size_t, std::size_t>> m_spans;  // offset, length
};

// Splits list text into its elements (Tcl 8.4 list rules, with the
// departures this system keeps). Stateless between calls; any thread.
class ListSplitter {
public:
    explicit ListSplitter(std::string_view text) : m_text(text) {}

    // Returns 0, or 2001-2004 after writing the matching debugger text; on
    // an error `elements` holds nothing useful.
    int64_t Split(SplitElements& elements);

private:
    struct Element {
        std::size_t start = 0;  // first character after the opener
        int depth = 0;          // open braces still unmatched
        bool quoted = false;
        bool ended = false;
    };

    int64_t ReadElement(std::string& out);
    int64_t TakeCharacter(Element& element, std::string& out);
    int64_t CloseQuote(Element& element);
    void TakeBackslash(const Element& element, std::string& out);
    int64_t TakeCloseBrace(Element& element, std::string& out);
    void SkipSpace();
    int64_t Fail(int64_t code, char shown) const;

    std::string_view m_text;
    std::size_t m_pos = 0;
};

// Convenience: splits `text` into `elements`, returning the split's code.
int64_t SplitList(std::string_view text, SplitElements& elements);

}  // namespace common
