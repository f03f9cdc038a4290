/*
 * Allocates, fills and frees Common's zero-filled blocks, refusing with std::bad_alloc any size
 * that overflows or cannot be met instead of returning null.
 */
#include "common/CommonBlock.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace common {

std::size_t CheckedAdd(std::size_t a, std::size_t b)
{
    std::size_t sum = 0;
    // The builtin reports wraparound, so SIZE_MAX + 1 throws instead of giving 0.
    if (__builtin_add_overflow(a, b, &sum))
        throw std::bad_alloc();
    return sum;
}

std::size_t CheckedMultiply(std::size_t a, std::size_t b)
{
    std::size_t product = 0;
    if (__builtin_mul_overflow(a, b, &product))
        throw std::bad_alloc();
    return product;
}

void* AllocateBlock(std::size_t size)
{
    const std::size_t total = CheckedAdd(size, kBlockExtraBytes);
    // No object may be larger than PTRDIFF_MAX; refusing here also keeps
    // absurd sizes away from allocators that abort instead of failing.
    if (total > static_cast<std::size_t>(PTRDIFF_MAX))
        throw std::bad_alloc();
    // calloc zero-fills the whole block, extra bytes included: a size of 10 yields 14 zero bytes.
    void* block = std::calloc(total, 1);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

void* AllocateBlock(int64_t size)
{
    // A negative size is refused before the cast, where -1 would become SIZE_MAX.
    if (size < 0)
        throw std::bad_alloc();
    return AllocateBlock(static_cast<std::size_t>(size));
}

void FreeBlock(void* block) noexcept
{
    std::free(block);
}

char* CopyToBlock(std::string_view text, std::size_t size)
{
    // CopyToBlock("abc", 1) asks for 3 bytes and gets a 7-byte block: abc followed by four zeros.
    if (size < text.size())
        size = text.size();
    char* block = static_cast<char*>(AllocateBlock(size));
    // An empty view's data may be null, which memcpy must not receive even for zero bytes.
    if (!text.empty())
        std::memcpy(block, text.data(), text.size());
    return block;
}

}  // namespace common
