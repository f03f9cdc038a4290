#pragma once

// Writes at the end of a string or a byte vector through pointers: the
// container is grown ahead in steps, and cut to what was written when the
// writer ends. What the item codec and the SML converter write comes in
// pieces of a few bytes, each too small to pay for an append of its own.
// One writer, one thread.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "common/CopyBytes.h"

namespace common {

template <typename Container>
class BufferWriter {
public:
    // `expected` bytes are reserved ahead, so that the container grows in
    // place while they last.
    BufferWriter(Container& out, std::size_t expected) : m_out(out), m_used(out.size())
    {
        m_out.reserve(m_used + expected);
    }
    BufferWriter(const BufferWriter&) = delete;
    BufferWriter& operator=(const BufferWriter&) = delete;
    ~BufferWriter() { m_out.resize(m_used); }

    std::size_t Used() const { return m_used; }

    // Room for `n` bytes at the end, valid until the next call.
    auto* Take(std::size_t n)
    {
        if (m_out.size() - m_used < n)
            Grow(n);
        auto* room = m_out.data() + m_used;
        m_used += n;
        return room;
    }
    void Put(typename Container::value_type c) { *Take(1) = c; }
    void Append(std::string_view text) { CopyBytes(Take(text.size()), text.data(), text.size()); }

    // Byte `offset` from the start of the container.
    auto* At(std::size_t offset) { return m_out.data() + offset; }
    // Drops what was written after `used` bytes.
    void CutTo(std::size_t used) { m_used = used; }
    // Drops `n` bytes at `offset`, moving what follows.
    void Erase(std::size_t offset, std::size_t n)
    {
        std::memmove(At(offset), At(offset + n), m_used - offset - n);
        m_used -= n;
    }

private:
    // Doubles the written-ahead part, within the room reserved while it lasts.
    void Grow(std::size_t n)
    {
        std::size_t size = std::max(m_used + n, m_out.size() * 2 + 64);
        if (m_used + n <= m_out.capacity())
            size = std::min(size, m_out.capacity());
        m_out.resize(size);
    }

    Container& m_out;
    std::size_t m_used;
};

using TextWriter = BufferWriter<std::string>;

}  // namespace common
