#pragma once

// The list text as it was before the fast paths of Common replaced it: the
// split (now ListReader), the quoting (now MeasureQuoted and WriteMeasured)
// and the join (now JoinTexts), and the wrapper layer's split and join over
// them. The differential fuzz target holds the current code against these.
// What the fast code did not replace is not kept here: the character
// classes, the backslash sequences, the error codes and the quoting flags
// come from Common itself, and Common's own append, combine and element
// lookup are checked against this join and split. Test code only: nothing
// that ships is built from it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace reference {

class SplitElements {
public:
    void Clear();
    std::size_t Count() const { return m_spans.size(); }
    std::string_view Decoded(std::size_t i) const;
    std::string_view Text(std::size_t i) const;
    std::vector<std::string_view> AllDecoded() const;

private:
    friend class ListSplitter;
    std::string m_buffer;
    std::vector<std::pair<std::size_t, std::size_t>> m_spans;
};

class ListSplitter {
public:
    explicit ListSplitter(std::string_view text) : m_text(text) {}
    int64_t Split(SplitElements& elements);

private:
    struct Element {
        std::size_t start = 0;
        int depth = 0;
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

int64_t SplitList(std::string_view text, SplitElements& elements);

int ScanElement(std::string_view element);
void ConvertElement(std::string_view element, int flags, std::string& out);
void AppendQuoted(std::string_view element, std::string& out);

std::string JoinList(int64_t count, const char* const* texts);

// The wrapper layer as it was: the split through the element array (each
// element up to its first zero byte; a null text gives 0 and nothing), and
// a join of pointers.
int ListSplit(const char* text, std::vector<std::string>& elements);
int ListSplit(const std::string& text, std::vector<std::string>& elements);
std::string ListJoin(int count, const char* const* elements);

}  // namespace reference
