#pragma once

// The body an encoding appends to: a vector grown ahead in steps, written
// through pointers, and cut to what was written at the end. One encoding,
// one thread.

#include <algorithm>
#include <cstddef>
#include <vector>

class BodyWriter {
public:
    // `expected` bytes are reserved ahead, so that the body grows in place.
    BodyWriter(std::vector<unsigned char>& body, std::size_t expected)
        : m_body(body), m_used(body.size())
    {
        m_body.reserve(m_used + expected);
    }
    BodyWriter(const BodyWriter&) = delete;
    BodyWriter& operator=(const BodyWriter&) = delete;
    // Leaves the body holding what was written.
    ~BodyWriter() { m_body.resize(m_used); }

    std::size_t Used() const { return m_used; }

    // `n` bytes to write at the end, valid until the next call.
    unsigned char* Take(std::size_t n)
    {
        if (m_body.size() - m_used < n)
            Grow(n);
        unsigned char* room = m_body.data() + m_used;
        m_used += n;
        return room;
    }
    void Put(unsigned char byte) { *Take(1) = byte; }

    // The byte at `offset` from the start of the body.
    unsigned char* At(std::size_t offset) { return m_body.data() + offset; }
    // Drops what was written after `used` bytes.
    void CutTo(std::size_t used) { m_used = used; }

private:
    // Doubles the written-ahead part, within the room reserved while it lasts.
    void Grow(std::size_t n)
    {
        std::size_t size = std::max(m_used + n, m_body.size() * 2 + 64);
        if (m_used + n <= m_body.capacity())
            size = std::min(size, m_body.capacity());
        m_body.resize(size);
    }

    std::vector<unsigned char>& m_body;
    std::size_t m_used;
};
