#pragma once

#include <climits>
#include <cstddef>
#include <cstring>
#include <new>

// The growable byte buffer for frames, encode buffers and item buffers: raw
// bytes (zero bytes included) with a length and a capacity.
//
// BlockPolicy says where blocks come from, because a block must be freed by
// the heap that made it:
//   static char* Allocate(size_t capacity);   // capacity + some zero bytes,
//                                              // all zero; throws std::bad_alloc
//   static void Free(char* block) noexcept;
// The zero bytes past the capacity are never written, so the bytes of a full
// buffer are always followed by a zero byte.
//
// No lock: a buffer belongs to one owner at a time, whose locks cover it.
template <class BlockPolicy>
class CMyStringT {
public:
    static constexpr int kMinCapacity = 200;

    CMyStringT() : CMyStringT(kMinCapacity) {}

    explicit CMyStringT(int capacity)
        : m_pBytes(BlockPolicy::Allocate(ToSize(capacity < 1 ? kMinCapacity : capacity))),
          m_nLength(0),
          m_nCapacity(capacity < 1 ? kMinCapacity : capacity)
    {
    }

    explicit CMyStringT(const char* text)
        : CMyStringT(Copy{}, text, text == nullptr ? 0 : std::strlen(text))
    {
    }

    CMyStringT(const void* bytes, int count) : CMyStringT(Copy{}, bytes, ToSize(count)) {}

    CMyStringT(const CMyStringT& other)
        : m_pBytes(BlockPolicy::Allocate(ToSize(other.m_nCapacity))),
          m_nLength(other.m_nLength),
          m_nCapacity(other.m_nCapacity)
    {
        std::memcpy(m_pBytes, other.m_pBytes, ToSize(m_nLength));
    }

    ~CMyStringT() { BlockPolicy::Free(m_pBytes); }

    CMyStringT& operator=(const CMyStringT& other)
    {
        Assign(other);
        return *this;
    }

    void Append(const char* text) { Append(text, 0, -1); }
    void Append(const void* bytes, int count) { Append(bytes, 0, count); }

    // A negative count takes the text that starts at bytes + index, up to its
    // zero byte. The source may lie inside this buffer's own block.
    void Append(const void* bytes, int index, int count)
    {
        if (bytes == nullptr)
            return;
        const char* source = static_cast<const char*>(bytes) + index;
        const size_t n = count < 0 ? std::strlen(source) : ToSize(count);
        if (n == 0)
            return;
        const size_t needed = ToSize(m_nLength) + n;
        if (needed > ToSize(m_nCapacity))
            MoveAndAppend(GrownCapacity(needed, 2, 0), source, n);
        else
            std::memmove(m_pBytes + m_nLength, source, n);
        m_nLength = static_cast<int>(needed);
    }

    char* GetData() { return m_pBytes; }
    const char* GetData() const { return m_pBytes; }
    int GetLength() const { return m_nLength; }

    // Growing gives a block of exactly n bytes whose bytes past the old length
    // are zero; shrinking keeps the block.
    void Resize(int n)
    {
        if (n < 0)
            n = 0;
        if (n > m_nLength) {
            char* block = BlockPolicy::Allocate(ToSize(n));
            std::memcpy(block, m_pBytes, ToSize(m_nLength));
            Replace(block, n);
        }
        m_nLength = n;
    }

    // The new block is filled before the old one is freed, so a failed
    // allocation leaves this buffer as it was.
    void Assign(const CMyStringT& other)
    {
        if (this == &other)
            return;
        char* block = BlockPolicy::Allocate(ToSize(other.m_nCapacity));
        std::memcpy(block, other.m_pBytes, ToSize(other.m_nLength));
        Replace(block, other.m_nCapacity);
        m_nLength = other.m_nLength;
    }

private:
    struct Copy {};

    CMyStringT(Copy, const void* bytes, size_t count)
        : m_pBytes(nullptr), m_nLength(0), m_nCapacity(0)
    {
        if (bytes == nullptr)
            count = 0;
        m_nCapacity = GrownCapacity(count, 3, kMinCapacity);
        m_pBytes = BlockPolicy::Allocate(ToSize(m_nCapacity));
        std::memcpy(m_pBytes, bytes == nullptr ? "" : bytes, count);
        m_nLength = static_cast<int>(count);
    }

    static size_t ToSize(int n) { return n < 0 ? 0 : static_cast<size_t>(n); }

    // factor x needed, at least minimum; a capacity that an int cannot hold
    // is a size that cannot be met.
    static int GrownCapacity(size_t needed, size_t factor, int minimum)
    {
        if (needed > static_cast<size_t>(INT_MAX) / factor)
            throw std::bad_alloc();
        const size_t capacity = needed * factor;
        return capacity < ToSize(minimum) ? minimum : static_cast<int>(capacity);
    }

    // The source is copied before the old block goes: it may lie inside it.
    void MoveAndAppend(int capacity, const char* source, size_t n)
    {
        char* block = BlockPolicy::Allocate(ToSize(capacity));
        std::memcpy(block, m_pBytes, ToSize(m_nLength));
        std::memcpy(block + m_nLength, source, n);
        Replace(block, capacity);
    }

    void Replace(char* block, int capacity) noexcept
    {
        BlockPolicy::Free(m_pBytes);
        m_pBytes = block;
        m_nCapacity = capacity;
    }

    char* m_pBytes;
    int m_nLength;
    int m_nCapacity;
};
