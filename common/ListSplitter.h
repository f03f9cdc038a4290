#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace common {

// The elements of one split list text, for callers that need them all at
// once (the element array, element lookup). An element is a view into the
// split text where it needed no decoding, else into the decoded bytes kept
// here: the views live as long as both the text and this object, until the
// next split. Neither copied nor moved, so that no view can outlive what it
// shows.
class SplitElements {
public:
    SplitElements() = default;
    SplitElements(const SplitElements&) = delete;
    SplitElements& operator=(const SplitElements&) = delete;

    void Clear();
    std::size_t Count() const { return m_elements.size(); }

    // The decoded bytes of element i, zero bytes from backslash sequences
    // included.
    std::string_view Decoded(std::size_t i) const { return m_elements[i]; }
    // Element i as a text: its decoded bytes up to the first zero byte.
    std::string_view Text(std::size_t i) const;
    const std::vector<std::string_view>& AllDecoded() const { return m_elements; }

private:
    friend int64_t SplitList(std::string_view text, SplitElements& elements);

    std::vector<std::string_view> m_elements;
    // Decoded elements. A decoded element is never longer than its source,
    // so room for the rest of the text, reserved before the first one is
    // kept, holds them all and the views into it stay put.
    std::string m_decoded;
    bool m_zeros = false;  // an element holds a zero byte
};

// Splits `text` into `elements`: 0, or 2001-2004 after writing the matching
// debugger text, with `elements` then empty. Any thread.
int64_t SplitList(std::string_view text, SplitElements& elements);

}  // namespace common
