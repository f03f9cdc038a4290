#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace common {

// The list text of `count` texts, each quoted, one blank between them,
// measured before it is written, so that it is written once into room of
// its exact length. A null array or a count of 0 or less gives the empty
// text; a null text counts as the empty text. The texts must outlive it.
class ListJoiner {
public:
    ListJoiner(int64_t count, const char* const* texts);

    std::size_t Size() const { return m_size; }
    // Writes the Size() characters at `out`.
    void WriteTo(char* out) const;

private:
    const char* const* m_texts;
    // Per text, its length and how it is quoted.
    std::vector<std::size_t> m_measures;
    std::size_t m_size = 0;
};

std::string JoinList(int64_t count, const char* const* texts);

}  // namespace common
