#pragma once

// Common blocks: the one heap that every deliverable shares. Each block is
// four bytes longer than asked and zero-filled, so a text copied into it
// without its terminator still ends with a zero byte.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace common {

inline constexpr std::size_t kBlockExtraBytes = 4;

// Allocates size + 4 zero bytes. Throws std::bad_alloc when that cannot be
// met (including a size whose + 4 overflows); never returns null.
void* AllocateBlock(std::size_t size);

// The same for a size given as a signed 64-bit count: a negative size is
// one that cannot be met.
void* AllocateBlock(int64_t size);

// Frees a block from AllocateBlock; null is ignored.
void FreeBlock(void* block) noexcept;

// Copies `text` into a new block asked for `size` bytes (at least the text's
// length); the rest of the block stays zero.
char* CopyToBlock(std::string_view text, std::size_t size);

// a + b, or std::bad_alloc when the sum overflows.
std::size_t CheckedAdd(std::size_t a, std::size_t b);
// a * b, or std::bad_alloc when the product overflows.
std::size_t CheckedMultiply(std::size_t a, std::size_t b);

struct BlockDeleter {
    void operator()(void* block) const noexcept { FreeBlock(block); }
};
using BlockPtr = std::unique_ptr<void, BlockDeleter>;

}  // namespace common
